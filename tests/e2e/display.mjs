// Every desktop test file runs in a display of its own: a virtual X server
// (Xvfb, which picks a free display number itself) with its own openbox, both
// started when lib.mjs is first imported and gone when the file's process
// ends. So the files can run side by side (tests/e2e/run.sh) without sharing
// a window, a focus, a home folder or an automation folder: each editor gets
// its home and automation folder from `sandbox()` in lib.mjs.
//
// VELLICOR_E2E_DISPLAY=inherit keeps the display the tests were started in
// (to watch a run on a real desktop, for example).
import { spawn, execFile } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);
const SCREEN = "1920x1080x24";

const children = [];
let folder = null;

function stop() {
  for (const child of children) child.kill("SIGKILL");
  children.length = 0;
  if (folder) rmSync(folder, { recursive: true, force: true });
  folder = null;
}

// The server and the window manager die with this process even when it is
// killed outright (setpriv asks the kernel to signal them).
function startChild(command, args, options) {
  const child = spawn("setpriv", ["--pdeathsig", "KILL", command, ...args], options);
  children.push(child);
  // They must not keep the test file's process alive once its tests are done.
  child.unref();
  return child;
}

async function startServer() {
  // No key repeat (-r): xdotool presses and releases each key itself, and on a
  // starved machine the release can come after the repeat delay, which typed
  // the key twice.
  const server = startChild("Xvfb", ["-displayfd", "3", "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset", "-r"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let log = "";
  server.stderr.on("data", (chunk) => (log += chunk));
  return new Promise((resolve, reject) => {
    let number = "";
    const timer = setTimeout(() => reject(new Error(`Xvfb did not start:\n${log}`)), 30000);
    server.stdio[3].on("data", (chunk) => {
      number += chunk;
      if (number.includes("\n")) {
        clearTimeout(timer);
        server.stdio[3].destroy();
        server.stderr.destroy();
        resolve(`:${number.trim()}`);
      }
    });
    server.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb exited (${code}):\n${log}`));
    });
  });
}

async function windowManagerRunning(env) {
  try {
    const { stdout } = await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env });
    return /window id/.test(stdout);
  } catch {
    return false;
  }
}

/** Starts the file's own display and window manager and points DISPLAY at it. */
async function ownDisplay() {
  folder = mkdtempSync(join(tmpdir(), "vellicor-display-"));
  process.on("exit", stop);
  const display = await startServer();
  const env = { ...process.env, DISPLAY: display, HOME: folder, XDG_CONFIG_HOME: join(folder, ".config") };
  delete env.XAUTHORITY;
  delete env.WAYLAND_DISPLAY;
  startChild("openbox", [], { env, stdio: "ignore" });
  const deadline = Date.now() + 30000;
  while (!(await windowManagerRunning(env))) {
    if (Date.now() > deadline) throw new Error("openbox did not start");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  process.env.DISPLAY = display;
  delete process.env.XAUTHORITY;
  delete process.env.WAYLAND_DISPLAY;
}

if (process.env.VELLICOR_E2E_DISPLAY !== "inherit") await ownDisplay();
