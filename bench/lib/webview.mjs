// The desktop web view's engine for the benchmarks: WebKitGTK's MiniBrowser
// on a virtual X display of its own. Xvfb picks a free display itself, and
// each page is shown in a fresh browser whose window (found by its process)
// is given the benchmark's size; the browser keeps its storage in a folder of
// its own, so no page finds what an earlier one left. Mesa's shader cache is
// the one exception: every browser of the run shares one (./shader-cache.mjs),
// as a user's web view keeps its own across runs.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, openSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { sharedShaderCache } from "./shader-cache.mjs";

export const miniBrowserPath = process.env.MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

/** Stops the benchmark with a message when MiniBrowser is missing. */
export function requireMiniBrowser() {
  if (existsSync(miniBrowserPath)) return;
  console.error(`No MiniBrowser at ${miniBrowserPath} (install libwebkit2gtk-4.1 or set MINIBROWSER)`);
  process.exit(1);
}

/**
 * MiniBrowser's environment and options for painting a page as the desktop
 * editor has it painted: where OpenGL draws in software (no render node, or
 * LIBGL_ALWAYS_SOFTWARE), the page on the processor, unless
 * WEBKIT_SKIA_ENABLE_CPU_RENDERING is given, and its canvases on the
 * processor too.
 */
export function paintedAsTheEditor(env) {
  const renderNode = existsSync("/dev/dri") && readdirSync("/dev/dri").some((name) => name.startsWith("renderD"));
  const softwareGl = /^(1|true|yes|y)$/i.test(env.LIBGL_ALWAYS_SOFTWARE ?? "") || !renderNode;
  const painted = { ...env };
  if (painted.WEBKIT_SKIA_ENABLE_CPU_RENDERING === undefined && softwareGl) painted.WEBKIT_SKIA_ENABLE_CPU_RENDERING = "1";
  const args = softwareGl ? ["--enable-2d-canvas-acceleration=false"] : [];
  const painting = `${painted.WEBKIT_SKIA_ENABLE_CPU_RENDERING === "1" ? "painting on the processor" : "painting through OpenGL"}${softwareGl ? ", canvases on the processor" : ""}`;
  return { env: painted, args, painting };
}

/** Starts Xvfb on a display it chooses; resolves with the server and its display name once it accepts clients. */
async function startDisplay(width, height) {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((resolve, reject) => {
    let named = "";
    xvfb.stdio[3].on("data", (chunk) => {
      named += chunk;
      if (named.includes("\n")) resolve(`:${named.trim()}`);
    });
    xvfb.on("error", reject);
    xvfb.on("exit", (code) => reject(new Error(`Xvfb stopped (${code}) before naming its display`)));
  });
  return { xvfb, display };
}

/**
 * A virtual display of `width` × `height` for MiniBrowser windows. `show(url)`
 * opens the address in a new browser sized to the display and returns a
 * function that closes it; `painting` says how the web view paints; `close()`
 * stops the display.
 */
export async function startWebView({ width = 1440, height = 900 } = {}) {
  requireMiniBrowser();
  const { xvfb, display } = await startDisplay(width, height);
  const home = mkdtempSync(join(tmpdir(), "vellicor-webview-"));
  sharedShaderCache();
  const { env, args: paintingArgs, painting } = paintedAsTheEditor({ ...process.env, DISPLAY: display });
  delete env.WAYLAND_DISPLAY;
  // WEBVIEW_CONSOLE=1 prints the pages' console messages.
  const consoleArgs = process.env.WEBVIEW_CONSOLE === "1" ? ["--enable-write-console-messages-to-stdout=true"] : [];
  // WEBVIEW_STDERR=<file> appends the browsers' own error output to a file (with JSC_logGC=1, say, JavaScriptCore's collections).
  const errorOutput = process.env.WEBVIEW_STDERR ? openSync(process.env.WEBVIEW_STDERR, "a") : "ignore";
  let shown = 0;
  // Browsers still open; a benchmark stopped early ends them and the display with it.
  const open = new Set();
  const stopAll = () => {
    for (const browser of open) browser.kill();
    xvfb.kill();
  };
  process.once("exit", stopAll);
  for (const signal of ["SIGINT", "SIGTERM"]) process.once(signal, () => process.exit(130));

  async function show(url) {
    // A fresh folder for the browser's storage and downloads.
    shown += 1;
    const profile = join(home, String(shown));
    const browserEnv = { ...env, HOME: profile, XDG_DATA_HOME: join(profile, "data"), XDG_CACHE_HOME: join(profile, "cache"), XDG_CONFIG_HOME: join(profile, "config") };
    const browser = spawn(miniBrowserPath, [...paintingArgs, ...consoleArgs, "--full-screen", url], { env: browserEnv, stdio: ["ignore", consoleArgs.length > 0 ? "inherit" : "ignore", errorOutput] });
    open.add(browser);
    // Without a window manager the window keeps its first size: make this browser's window the benchmark's.
    spawn("xdotool", ["search", "--sync", "--all", "--onlyvisible", "--pid", String(browser.pid), "--class", "MiniBrowser", "windowsize", "%@", String(width), String(height)], { env, stdio: "ignore" });
    return async () => {
      const ended = new Promise((done) => (browser.exitCode !== null ? done() : browser.once("exit", done)));
      browser.kill();
      await Promise.race([ended, new Promise((done) => setTimeout(done, 3000))]);
      open.delete(browser);
      rmSync(profile, { recursive: true, force: true });
    };
  }

  function close() {
    stopAll();
    process.off("exit", stopAll);
    rmSync(home, { recursive: true, force: true });
  }

  return { display, painting, show, close };
}
