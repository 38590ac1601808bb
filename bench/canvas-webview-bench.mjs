// The canvas against plain React Flow in the desktop web view's engine
// (WebKitGTK's MiniBrowser on a virtual X display, 1440 × 900), on the same
// generated graphs and drag as bench/canvas-bench.mjs. The web view cannot be
// driven from outside, so the page drives the drag itself and posts its
// figures back (bench/lib/webview-pages.mjs).
//
//   cd frontend && npm run build:test-pages && cd .. && node bench/canvas-webview-bench.mjs [sizes…] [--rounds=N] [--zoom=0.5,0.12] [--drawing]
//
// Needs Xvfb, xdotool and libwebkit2gtk-4.1 (MiniBrowser); MINIBROWSER names
// another MiniBrowser, CANVAS_BENCH_PAGES another page folder. Figures are
// medians of N rounds (3 unless given), the pages measured in turn; "+layers"
// is plain React Flow with the background and minimap the canvas must show,
// "+features" the same with frames, named sockets and the canvas's levels in
// "manual" z-order (see bench/lib/canvas-report.mjs). With --drawing the
// canvas drawn in full is measured against itself drawn as shapes, as in
// bench/canvas-bench.mjs.
import { benchArguments, compareDrawings, compareRounds } from "./lib/canvas-report.mjs";
import { startWebviewPages, webviewPagesMissing } from "./lib/webview-pages.mjs";

const missing = webviewPagesMissing();
if (missing) {
  console.error(missing);
  process.exit(1);
}

const { counts, rounds, zooms, drawing } = benchArguments(process.argv.slice(2));
const wires = 1500;
const frames = 40;
const pages = await startWebviewPages();
try {
  await (drawing ? compareDrawings : compareRounds)({
    title: drawing
      ? `The canvas drawn in full and as shapes, WebKitGTK MiniBrowser ${pages.painting}, 60 drag steps (${wires} wires, ${frames} frames at most)`
      : `Canvas against plain React Flow, WebKitGTK MiniBrowser ${pages.painting}, 60 drag steps (${wires} wires, ${frames} frames on the canvas)`,
    counts,
    zooms,
    rounds,
    measure: (kind, count, zoom) => pages.measure(kind, count, zoom, { wires, frames }),
  });
} finally {
  pages.close();
}
