// The canvas test pages in the desktop web view's engine (WebKitGTK's
// MiniBrowser) on a virtual X display of their own, 1440 × 900. The web view
// cannot be driven from outside, so the page drives a drag itself with
// pointer and mouse events sent to the element under the pointer
// (bench/lib/canvas-drag-drive.js, added to every page by the page server)
// and posts its figures back: the mount time and the drag's steps.
//
// MINIBROWSER names another MiniBrowser, CANVAS_BENCH_PAGES another page folder.
import { spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { dragFigures, pageAddress } from "./canvas-report.mjs";
import { startPageServer } from "./page-server.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const pages = process.env.CANVAS_BENCH_PAGES ?? join(root, "frontend/dist-test");
const browserPath = process.env.MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

/** Why the pages cannot be measured here (no built test pages, no MiniBrowser), or null. */
export function webviewPagesMissing() {
  if (!existsSync(join(pages, "canvas.html")) || !existsSync(join(pages, "bare-flow.html"))) {
    return "Build the test pages first: cd frontend && npm run build:test-pages";
  }
  if (!existsSync(browserPath)) return `No MiniBrowser at ${browserPath} (install libwebkit2gtk-4.1 or set MINIBROWSER)`;
  return null;
}

/** Starts Xvfb on a display it picks itself; resolves with the server and the display's name once it accepts clients. */
function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1440x900x24", "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let named = "";
    xvfb.stdio[3].on("data", (chunk) => {
      named += chunk;
      if (named.includes("\n")) resolve({ xvfb, display: `:${named.trim()}` });
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb stopped (${code}) before naming its display`)));
  });
}

/**
 * Serves the test pages and starts a display for MiniBrowser. `measure(kind,
 * count, zoom, { wires, frames })` opens a kind's page of bench/lib/canvas-report.mjs
 * on the generated graph and returns its figures (`dragFigures`);
 * `painting` says how the page is painted; `close()` stops it all.
 */
export async function startWebviewPages() {
  const server = await startPageServer(pages, {
    scripts: { "/__bench/drive.js": readFileSync(join(root, "bench/lib/canvas-drag-drive.js")), "/__bench/report.mjs": readFileSync(join(root, "bench/lib/canvas-report.mjs")) },
    htmlTail: '<script type="module" src="/__bench/drive.js"></script>',
  });
  let xvfb;
  let display;
  try {
    ({ xvfb, display } = await startDisplay());
  } catch (error) {
    server.close();
    throw error;
  }
  const env = { ...process.env, DISPLAY: display };
  delete env.WAYLAND_DISPLAY;
  // The page is painted as the desktop editor has it painted: on the processor
  // where OpenGL draws in software (no render node, or LIBGL_ALWAYS_SOFTWARE),
  // unless WEBKIT_SKIA_ENABLE_CPU_RENDERING is given.
  const renderNode = existsSync("/dev/dri") && readdirSync("/dev/dri").some((name) => name.startsWith("renderD"));
  const softwareGl = /^(1|true|yes|y)$/i.test(process.env.LIBGL_ALWAYS_SOFTWARE ?? "") || !renderNode;
  if (env.WEBKIT_SKIA_ENABLE_CPU_RENDERING === undefined && softwareGl) env.WEBKIT_SKIA_ENABLE_CPU_RENDERING = "1";
  const painting = env.WEBKIT_SKIA_ENABLE_CPU_RENDERING === "1" ? "painting on the processor" : "painting through OpenGL";

  async function measure(kind, count, zoom, { wires, frames }) {
    const url = `${server.origin}${pageAddress(kind, { count, wires, frames, zoom })}&drive=${kind}`;
    const result = server.figures(`the ${kind} page`, 600000);
    const browser = spawn(browserPath, ["--full-screen", url], { env, stdio: "ignore" });
    // Without a window manager the window keeps its first size: make this browser's window the benchmark's.
    spawn("xdotool", ["search", "--sync", "--all", "--onlyvisible", "--pid", String(browser.pid), "--class", "MiniBrowser", "windowsize", "%@", "1440", "900"], { env, stdio: "ignore" });
    try {
      const figures = await result;
      if (figures.error) throw new Error(figures.error);
      if (figures.viewport[0] !== 1440 || figures.viewport[1] !== 900) throw new Error(`the page was ${figures.viewport.join(" × ")}, not 1440 × 900`);
      return dragFigures(figures);
    } finally {
      browser.kill();
      await new Promise((done) => setTimeout(done, 300));
    }
  }

  return {
    measure,
    painting,
    close() {
      xvfb.kill();
      server.close();
    },
  };
}
