// Helpers for the end-to-end tests of the desktop executable: isolated home
// folders, starting and closing the real binary in the virtual display, the
// automation folder exchange, and screenshots.
//
// How a test file gets what it needs:
// - its display: importing this module starts a virtual display and a window
//   manager for the file alone (display.mjs), so files run side by side;
// - an editor: `sandbox()` gives a fresh folder with a home and an
//   automation folder; `Editor.start({ home, args: ["--automation", ...] })`
//   starts the binary with that home (or `Desktop.start(box)` in desktop.mjs
//   for the real editor in its window); editors still running when the file
//   ends are killed;
// - a GTK file dialog: native-dialog.mjs finds it by its title and sends it
//   keys;
// - temporary names come from mkdtemp and ports from the system (port 0),
//   never fixed ones.
import { execFile, spawn } from "node:child_process";
import { randomUUID } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after } from "node:test";
import { promisify } from "node:util";
import { AutomationDriver } from "../lib/automation-driver.mjs";
import { changedPixels, grabWindow } from "./window-image.mjs";

import "./display.mjs";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const BUILD = process.env.VELLICOR_BUILD_DIR ?? join(ROOT, "build");
export const ARTIFACTS = join(ROOT, "artifacts");
const run = promisify(execFile);

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(check, { timeout = 20000, interval = 50, what = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

/** A fresh folder with its own home, data and cache folders, and an automation folder. */
export function sandbox(name = "vellicor") {
  const dir = mkdtempSync(join(tmpdir(), `${name}-`));
  const automation = join(dir, "automation");
  mkdirSync(automation, { mode: 0o700 });
  const home = join(dir, "home");
  mkdirSync(home);
  return { dir, automation, home };
}

/**
 * Removes a sandbox. The web engine's own processes outlive a killed editor
 * for a moment and may still write into its home, so the removal is tried
 * again for a few seconds.
 */
export function removeSandbox(box) {
  rmSync(box.dir, { recursive: true, force: true, maxRetries: 15, retryDelay: 100 });
}

// Every editor still running when a test file ends is killed, so that a
// failing test never leaves a window (and its open pipes) that keeps the run
// alive.
const running = new Set();
function killRunning() {
  for (const editor of running) editor.child.kill("SIGKILL");
}
after(async () => {
  const left = [...running];
  killRunning();
  await Promise.all(left.map((editor) => editor.exited));
});
process.on("exit", killRunning);

export class Editor {
  constructor(child, dir = BUILD) {
    this.child = child;
    this.dir = dir;
    this.pid = child.pid;
    this.output = "";
    this.errors = ""; // standard error alone (it is in `output` too)
    running.add(this);
    child.stdout.on("data", (chunk) => (this.output += chunk));
    child.stderr.on("data", (chunk) => {
      this.output += chunk;
      this.errors += chunk;
    });
    this.exited = new Promise((resolve) =>
      child.on("exit", (code, signal) => {
        running.delete(this);
        resolve({ code, signal });
      }),
    );
  }

  /**
   * Starts the executable (`vellicor` or the test harness) of the build
   * folder `dir` with a private home, in the working folder `cwd` (the home
   * unless told).
   */
  static start({ binary = "vellicor", args = [], home, cwd = home, env = {}, dir = BUILD }) {
    const child = spawn(join(dir, binary), args, {
      cwd,
      env: {
        ...process.env,
        HOME: home,
        XDG_DATA_HOME: join(home, ".local/share"),
        XDG_CACHE_HOME: join(home, ".cache"),
        XDG_CONFIG_HOME: join(home, ".config"),
        GTK_USE_PORTAL: "0",
        // GTK keeps its settings (the file chooser's among them) in memory:
        // no session bus to reach dconf here, and nothing left behind.
        GSETTINGS_BACKEND: "memory",
        // The node library stays in the sandbox whatever the test runner's environment holds.
        VELLICOR_LIBRARY_HOME: join(home, ".vellicor"),
        ...env,
      },
      stdio: ["ignore", "pipe", "pipe"],
    });
    return new Editor(child, dir);
  }

  /** Asks the window to close, as its close button does, and waits for the exit. */
  async close(timeout = 15000) {
    let gone = false;
    this.exited.then(() => (gone = true));
    await waitFor(
      async () => {
        if (gone) return true;
        try {
          await run(join(this.dir, "xclose"), [String(this.pid)]);
          return true;
        } catch {
          return false;
        }
      },
      { timeout, what: "a window to close" },
    );
    return this.waitForExit(timeout);
  }

  async waitForExit(timeout = 15000) {
    let timer;
    const late = new Promise((resolve) => (timer = setTimeout(() => resolve(null), timeout)));
    const result = await Promise.race([this.exited, late]).finally(() => clearTimeout(timer));
    if (!result) throw new Error(`the editor did not exit; output:\n${this.output}`);
    return result;
  }

  kill(signal = "SIGKILL") {
    this.child.kill(signal);
    return this.exited;
  }

  /** The visible top-level window of the process. */
  async window() {
    return waitFor(
      async () => {
        try {
          const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--pid", String(this.pid)]);
          return stdout.trim().split("\n").filter(Boolean).pop();
        } catch {
          return null;
        }
      },
      { what: "the editor's window" },
    );
  }
}

export async function windowGeometry(windowId) {
  const { stdout } = await run("xdotool", ["getwindowgeometry", "--shell", windowId]);
  const values = Object.fromEntries(stdout.trim().split("\n").map((line) => line.split("=")));
  return { width: Number(values.WIDTH), height: Number(values.HEIGHT), x: Number(values.X), y: Number(values.Y) };
}

export async function xdotool(...args) {
  const { stdout } = await run("xdotool", args);
  return stdout.trim();
}

/**
 * The page's content security policy violations in an editor's output: the
 * test builds (vellicor_console, the test harness) write the page's console
 * messages there, the web view's lines for a refused script, style, picture
 * or connection among them.
 */
export function policyViolations(output) {
  return output.split("\n").filter((line) => /CONSOLE SECURITY|Content Security Policy/.test(line));
}

/**
 * The open's steps an editor started with VELLICOR_OPEN_TIMES wrote to its
 * output (the page's behind its console's prefix): each step's name to its
 * last time, in milliseconds of the wall clock.
 */
export function openTimes(output) {
  const times = {};
  for (const match of output.matchAll(/vellicor-open-time (\S+) ([\d.]+)$/gm)) times[match[1]] = Number(match[2]);
  return times;
}

/** Waits until the editor has announced itself in the automation folder. */
export async function waitForReady(automation, timeout = 30000) {
  const file = join(automation, "ready.json");
  return waitFor(() => existsSync(file) && readFileSync(file, "utf8"), { timeout, what: "ready.json" });
}

/**
 * Sends one request through the automation folder with the shared driver
 * (written under a ".part" name, then renamed into place) and returns the
 * response's text and parsed value; the response file is removed once read.
 */
export async function request(automation, plan, { timeout = 30000, id = randomUUID() } = {}) {
  return new AutomationDriver(automation, { timeout }).send(plan, { id });
}

/** Runs steps in the test harness page and returns their results. */
export async function steps(automation, list, options) {
  const { reply } = await request(automation, { steps: list }, options);
  return reply.results;
}

/** The page's stored values (localStorage of the web view in `home`), read while no editor uses the home. */
export async function storedValues(home) {
  const file = join(home, ".local/share/com.vellicor.editor/webview/localstorage/vellicor_localhost_0.localstorage");
  if (!existsSync(file)) return {};
  // The web view's storage process may still be writing its last changes.
  const { stdout } = await run("sqlite3", ["-cmd", ".timeout 5000", file, "select key, hex(value) from ItemTable"]);
  const values = {};
  for (const line of stdout.trim().split("\n").filter(Boolean)) {
    const [key, hex] = line.split("|");
    values[key] = Buffer.from(hex, "hex").toString("utf16le");
  }
  return values;
}

/** The node files (".json") below a library folder: their texts by library path. */
export function readLibrary(folder) {
  const found = {};
  const walk = (dir, prefix) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path, prefix + name + "/");
      else if (name.endsWith(".json")) found[prefix + name] = readFileSync(path, "utf8");
    }
  };
  walk(folder, "");
  return found;
}

/**
 * Picks the language in the header's select as a person does: a click, then
 * the entry below (`key` "Down") or above ("Up"); and again until the header
 * shows the other language: on a busy machine the select's list can open
 * after the keys meant for it have gone by.
 */
export async function chooseLanguage(window, key) {
  const { width, height } = await windowGeometry(window);
  const header = { x: 0, y: 0, width, height: 58 };
  const stage = ["700", "600"];
  await xdotool("mousemove", "--window", window, ...stage);
  const before = await grabWindow(window, { width, height });
  for (let attempt = 1; ; attempt++) {
    // The select sits between the file menu button and the account button.
    await xdotool("mousemove", "--window", window, String(width - 155), "30");
    await xdotool("click", "1");
    await sleep(600);
    await xdotool("key", key);
    await sleep(150);
    await xdotool("key", "Return");
    await sleep(300);
    // A click on the empty stage takes the focus (and its ring) off the select.
    await xdotool("mousemove", "--window", window, ...stage);
    await xdotool("click", "1");
    await sleep(300);
    try {
      return await waitFor(async () => changedPixels(before, await grabWindow(window, { width, height }), header) > 300, {
        timeout: 5000,
        what: "the header in the other language",
      });
    } catch (error) {
      if (attempt === 3) throw error;
      // A list still open goes. With two languages, a pick that landed late
      // stays: the entry past the one picked is that entry.
      await xdotool("key", "Escape");
    }
  }
}

export async function screenshot(name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const file = join(ARTIFACTS, `${name}.png`);
  await run("/usr/bin/import", ["-window", "root", file]);
  return file;
}
