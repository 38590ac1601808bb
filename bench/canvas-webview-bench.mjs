// The canvas against plain React Flow in the desktop web view's engine
// (WebKitGTK's MiniBrowser on a virtual X display, 1440 × 900), on the same
// generated graphs and drag as bench/canvas-bench.mjs. The web view cannot be
// driven from outside, so the page drives the drag itself with pointer and
// mouse events sent to the element under the pointer
// (bench/lib/canvas-drag-drive.js, added to the page by this script's server)
// and posts its figures back.
//
//   cd frontend && npm run build:test-pages && cd .. && node bench/canvas-webview-bench.mjs [sizes…] [--rounds=N] [--zoom=0.5,0.12]
//
// Needs Xvfb, xdotool and libwebkit2gtk-4.1 (MiniBrowser); MINIBROWSER names
// another MiniBrowser, CANVAS_BENCH_PAGES another page folder. Figures are
// medians of N rounds (3 unless given), the pages measured in turn; "+layers"
// is plain React Flow with the background and minimap the canvas must show,
// "+features" the same with frames, named sockets and the canvas's levels in
// "manual" z-order (see bench/lib/canvas-report.mjs).
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { startPageServer } from "./lib/page-server.mjs";
import { requireMiniBrowser, startWebView } from "./lib/webview.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const { benchArguments, compareRounds, dragFigures, pageAddress } = await import(join(root, "bench/lib/canvas-report.mjs"));
const pages = process.env.CANVAS_BENCH_PAGES ?? join(root, "frontend/dist-test");
const drive = readFileSync(join(root, "bench/lib/canvas-drag-drive.js"));
const report = readFileSync(join(root, "bench/lib/canvas-report.mjs"));
if (!existsSync(join(pages, "canvas.html")) || !existsSync(join(pages, "bare-flow.html"))) {
  console.error("Build the test pages first: cd frontend && npm run build:test-pages");
  process.exit(1);
}
requireMiniBrowser();

const { counts, rounds, zooms } = benchArguments(process.argv.slice(2));
const wires = 1500;
const frames = 40;
// The page's drive script, added to every page; the page posts its figures back.
const server = await startPageServer(pages, {
  scripts: { "/__bench/drive.js": drive, "/__bench/report.mjs": report },
  htmlTail: '<script type="module" src="/__bench/drive.js"></script>',
});
const origin = server.origin;

const webView = await startWebView({ width: 1440, height: 900 });

async function measure(kind, count, zoom) {
  const url = `${origin}${pageAddress(kind, { count, wires, frames, zoom })}&drive=${kind}`;
  const result = server.figures(`the ${kind} page`, 600000);
  const closeBrowser = await webView.show(url);
  try {
    const figures = await result;
    if (figures.error) throw new Error(figures.error);
    if (figures.viewport[0] !== 1440 || figures.viewport[1] !== 900) throw new Error(`the page was ${figures.viewport.join(" × ")}, not 1440 × 900`);
    return dragFigures(figures);
  } finally {
    await closeBrowser();
  }
}

try {
  await compareRounds({
    title: `Canvas against plain React Flow, WebKitGTK MiniBrowser ${webView.painting}, 60 drag steps (${wires} wires, ${frames} frames on the canvas)`,
    counts,
    zooms,
    rounds,
    measure,
  });
} finally {
  webView.close();
  server.close();
}
