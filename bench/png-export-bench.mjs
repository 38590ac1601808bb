// The PNG export of a generated canvas (500 nodes unless given, 1,500
// wires, 40 frames) at the largest picture the limits allow, in headless
// Chromium and in the desktop web view's engine (WebKitGTK's MiniBrowser on a
// virtual X display): the time to copy the canvas, lay the copy out, render,
// encode and build the save body, the longest task meanwhile (the longest
// wait of a zero-delay timer) and the peak memory of the page's process
// during the exports, against html2canvas-pro drawing the canvas's own
// elements at the same size in the same run (targets: the whole export
// within that time, no task over 200 ms, under 1 GiB), and what five exports
// of a 200-node canvas leave behind (object URLs, canvases holding pixels);
// and the same figures of one export of a small canvas at 8192 pixels wide.
//
//   cd frontend && npm run build:test-pages && cd .. && node bench/png-export-bench.mjs [nodes] [--rounds=N] [--chromium-only | --webview-only]
//
// Needs Xvfb and libwebkit2gtk-4.1 (MiniBrowser) for the web view; MINIBROWSER
// names another MiniBrowser, CANVAS_BENCH_PAGES another page folder. Figures
// are medians of N rounds (3 unless given).
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { startPageServer } from "./lib/page-server.mjs";
import { sampleMemory } from "./lib/process-memory.mjs";
import { miniBrowserPath, paintedAsTheEditor } from "./lib/webview.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const { launch } = await import(join(root, "tests/browser/lib.mjs"));
const pages = process.env.CANVAS_BENCH_PAGES ?? join(root, "frontend/dist-test");
if (!existsSync(join(pages, "png-export-bench.html"))) {
  console.error("Build the test pages first: cd frontend && npm run build:test-pages");
  process.exit(1);
}
const args = process.argv.slice(2);
const count = Number(args.find((arg) => /^\d+$/.test(arg)) ?? 500);
const rounds = Number(args.find((arg) => arg.startsWith("--rounds="))?.slice(9) ?? 3);
const chromiumOnly = args.includes("--chromium-only");
const webViewOnly = args.includes("--webview-only");
// The step the page says runs now ("export N" for its Nth export, "baseline" or "other"): memory samples count towards its peak.
let phase = "other";
let exportsSeen = 0;
const server = await startPageServer(pages, { onProgress: (name) => (phase = name === "export" ? `export ${exportsSeen++}` : name) });
const address = `${server.origin}/png-export-bench.html?auto=${count}&rounds=${rounds}`;

const waitForFigures = (what) => server.figures(what, 2400000);

async function inChromium() {
  exportsSeen = 0;
  const browser = await launch();
  const stop = sampleMemory(/--type=renderer/, () => phase);
  try {
    const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    const page = await context.newPage();
    const figures = waitForFigures("Chromium");
    await page.goto(address);
    return { ...(await figures), peakMiB: await stop() };
  } finally {
    await stop();
    await browser.close();
  }
}

async function inWebView() {
  exportsSeen = 0;
  const display = `:${90 + (process.pid % 9)}`;
  const xvfb = spawn("Xvfb", [display, "-screen", "0", "1440x900x24", "-nolisten", "tcp"], { stdio: "ignore" });
  await new Promise((done) => setTimeout(done, 1000));
  const { env, args: paintingArgs } = paintedAsTheEditor({ ...process.env, DISPLAY: display });
  const stop = sampleMemory(/WebKitWebProcess/, () => phase);
  const figures = waitForFigures("the web view");
  const browser = spawn(miniBrowserPath, [...paintingArgs, "--full-screen", address], { env, stdio: "ignore" });
  spawn("xdotool", ["search", "--sync", "--onlyvisible", "--class", "MiniBrowser", "windowsize", "%@", "1440", "900"], { env, stdio: "ignore" });
  try {
    return { ...(await figures), peakMiB: await stop() };
  } finally {
    await stop();
    browser.kill();
    xvfb.kill();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(0)} ms`;

function report(engine, figures) {
  if (figures.error) throw new Error(`${engine}: ${figures.error}`);
  const pick = (key) => median(figures.exports.map((item) => item[key]));
  const total = pick("total");
  const baseline = median(figures.baseline.map((item) => item.time));
  const baselineTask = median(figures.baseline.map((item) => item.longestTask));
  const first = figures.exports[0];
  console.log(`\n${engine}: ${figures.count} nodes, picture ${first.width} × ${first.height} pixels, PNG ${(first.bytes / 1048576).toFixed(1)} MiB`);
  console.log(`  capture ${ms(pick("capture"))}, layout and pictures ${ms(pick("prepare"))}, render ${ms(pick("render"))}, encode ${ms(pick("encode"))}, save body ${ms(pick("transfer"))}`);
  console.log(`  whole export ${ms(total)}; html2canvas-pro on the canvas's own elements ${ms(baseline)}; ratio ${(total / baseline).toFixed(2)} (target ≤ 1.00)`);
  // Pages built before the copy was taken over several tasks took it in one.
  const copyTask = figures.exports[0].captureLongestTask === undefined ? pick("capture") : pick("captureLongestTask");
  console.log(`  longest task: export from the press on Export ${ms(pick("longestTask"))} (target ≤ 200 ms), html2canvas-pro on the canvas's own elements ${ms(baselineTask)}; the copy taken when the dialog opens ${ms(pick("capture"))}, its longest task ${ms(copyTask)}`);
  const heap = pick("heapPeak");
  const { baseline: baselinePeak = 0 } = figures.peakMiB;
  const rounds = figures.exports.map((_, round) => figures.peakMiB[`export ${round}`] ?? 0);
  console.log(
    `  peak memory of the page's process: export ${Math.max(...rounds).toFixed(0)} MiB (target < 1024; rounds ${rounds.map((value) => value.toFixed(0)).join(", ")}), html2canvas-pro on the canvas's own elements ${baselinePeak.toFixed(0)} MiB${heap ? `; JavaScript heap ${(heap / 1048576).toFixed(0)} MiB` : ""}`,
  );
  const { wide, wideBaseline } = figures;
  console.log(`  a small canvas at ${wide.width} × ${wide.height} pixels: whole export ${ms(wide.total)}, longest task ${ms(wide.longestTask)}; html2canvas-pro on the canvas's own elements ${ms(wideBaseline.time)}, longest task ${ms(wideBaseline.longestTask)}`);
  console.log(`  after 5 exports of 200 nodes: ${figures.liveObjectUrls} object URLs, ${figures.detachedCanvases} canvases holding pixels outside the page`);
}

try {
  if (!webViewOnly) report("Chromium (headless)", await inChromium());
  if (!chromiumOnly) {
    if (existsSync(miniBrowserPath)) report("WebKitGTK MiniBrowser", await inWebView());
    else console.log(`\nNo MiniBrowser at ${miniBrowserPath}: the web view's figures are left out.`);
  }
} finally {
  server.close();
}
