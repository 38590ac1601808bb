// Big projects as a user meets them, in the desktop web view's engine
// (WebKitGTK's MiniBrowser on a virtual X display, 1440 × 900): the steps of
// bench/project-bench.mjs on the built editor page. The editor opens a
// generated project through File, Open (in WebKit the page has no open picker
// and takes the file through its file input), pans and drags a node at zoom
// 1, fits the whole project into view with the fit button, pans and drags
// again while fitted, presses Ctrl+S and saves as. Plain React Flow mounting
// 2,000 default nodes, panned and dragged at zoom 1 and zoomed out to 0.12,
// is measured in the same run. The web view cannot be driven from outside, so
// the page drives itself (bench/lib/project-drive.js, added by this script's
// server) with pointer, mouse, wheel and key events and posts its figures back.
//
//   node bench/project-webview-bench.mjs [sizes…] [--rounds=N] [--fit-only [--frames] | --open-only | --save-only | --steps-only]
//
// --steps-only measures the open and the pan and drag at zoom 1 alone, next
// to plain React Flow's, and prints each round's ratios; PROJECT_BENCH_BEFORE
// names another build of the editor, measured in the same rounds right
// before this one (the ratios of both and their medians are printed).
// --open-only measures plain React Flow's mount and the editor's open alone
// and prints each round's timeline of the open: the gaps between frames, the
// page's own long callbacks (bench/lib/task-hooks.js) and the open's steps.
// Each browser has a fresh profile, but every browser of the run shares one
// Mesa shader cache (bench/lib/shader-cache.mjs), warmed before the first
// measured page by a throwaway mount of plain React Flow and open of the
// editor: without it the compositor (software OpenGL here) compiles its
// shaders in the first frames of every page, which a user meets only once.
// --fit-only measures the editor's open and fit alone, without the baseline,
// and prints each round's fit with its longest gap as well; --frames adds
// each of the fit's frames: the time since the frame before, the zoom, the
// node elements in the flow and whether the cards were shapes.
// --save-only measures the editor's open and its two saves alone, without
// plain React Flow, and prints each save's timeline as --open-only does.
// Sizes are 1,000, 5,000 and 20,000 nodes unless given; figures are medians
// of N rounds (1 unless given), the pages measured in turn, each in a fresh
// browser. WebKit reports no long tasks: "longest gap" is the longest time
// between two animation frames while the step ran, the longest the page drew
// nothing. In WebKit a file from the file input cannot be written back, so
// Ctrl+S checks the project and then asks for Save as ("refused" in the
// table), and save as downloads the file; their baseline is JSON.stringify of
// the same project in the page and a download of its text. The desktop
// editor's own save is measured by bench/desktop-project-save.mjs.
// Needs the built editor (frontend/dist) and the test pages (frontend/dist-test),
// which scripts/bench.sh builds, Xvfb, xdotool and MiniBrowser (see
// bench/lib/webview.mjs); PROJECT_BENCH_APP and PROJECT_BENCH_PAGES name
// other folders for the pages, and WEBVIEW_CONSOLE=1 prints the pages' console.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { generateProject } from "./lib/generated-project.mjs";
import { startPageServer } from "./lib/page-server.mjs";
import { median, stepRatios } from "./lib/project-steps.mjs";
import { shaderCacheFiles, shaderCacheNote } from "./lib/shader-cache.mjs";
import { requireMiniBrowser, startWebView } from "./lib/webview.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const appPages = process.env.PROJECT_BENCH_APP ?? join(root, "frontend/dist");
const testPages = process.env.PROJECT_BENCH_PAGES ?? join(root, "frontend/dist-test");
if (!existsSync(join(appPages, "index.html")) || !existsSync(join(testPages, "bare-flow.html"))) {
  console.error("Build the editor and the test pages first: cd frontend && npm run build && npm run build:test-pages (scripts/bench.sh does both)");
  process.exit(1);
}
requireMiniBrowser();

const args = process.argv.slice(2);
const roundsArg = args.find((arg) => arg.startsWith("--rounds="));
const rounds = roundsArg ? Math.max(1, Number(roundsArg.slice("--rounds=".length)) || 1) : 1;
const sizes = args.filter((arg) => !arg.startsWith("--")).map(Number).filter((value) => value > 0);
const counts = sizes.length > 0 ? sizes : [1000, 5000, 20000];
const steps = 30;
const [width, height] = [1440, 900];
const verbose = process.env.WEBVIEW_CONSOLE === "1";
const fitOnly = args.includes("--fit-only");
// With --fit-only: each fit's frames as well.
const showFrames = args.includes("--frames");
const openOnly = args.includes("--open-only");
const saveOnly = args.includes("--save-only");
// The open and the pan and drag at zoom 1 alone, next to plain React Flow's; each round's figures printed.
const stepsOnly = args.includes("--steps-only");
// Another build of the editor measured in the same rounds, right before this one.
const beforePages = process.env.PROJECT_BENCH_BEFORE;
if (beforePages && !existsSync(join(beforePages, "index.html"))) {
  console.error(`No built editor in ${beforePages}`);
  process.exit(1);
}

const scripts = {
  "/__bench/drive.js": readFileSync(join(root, "bench/lib/project-drive.js")),
  "/__bench/view-probes.mjs": readFileSync(join(root, "bench/lib/view-probes.mjs")),
  "/__bench/page-drive.mjs": readFileSync(join(root, "bench/lib/page-drive.mjs")),
  "/__bench/task-hooks.js": readFileSync(join(root, "bench/lib/task-hooks.js")),
};
// The hooks are a classic script, so they run before the page's modules.
const htmlTail = `${openOnly || saveOnly ? '<script src="/__bench/task-hooks.js"></script>' : ""}<script type="module" src="/__bench/drive.js"></script>`;
// The project the editor opens, changed for each size.
const files = {};
const onProgress = (text) => verbose && console.error(`  ${new Date().toISOString().slice(11, 19)} ${text}`);
const app = await startPageServer(appPages, { scripts, files, htmlTail, onProgress });
const before = beforePages ? await startPageServer(beforePages, { scripts, files, htmlTail, onProgress }) : undefined;
const tests = await startPageServer(testPages, { scripts, htmlTail, onProgress });
const webView = await startWebView({ width, height });

/** Shows the page in a fresh browser and returns the figures its drive script posts. */
async function measure(server, address, what) {
  const result = server.figures(what, 900000);
  const closeBrowser = await webView.show(`${server.origin}${address}`);
  try {
    const figures = await result;
    if (figures.error) throw new Error(`${what}: ${figures.error}`);
    if (figures.viewport[0] !== width || figures.viewport[1] !== height) throw new Error(`${what} was ${figures.viewport.join(" × ")}, not ${width} × ${height}`);
    return figures;
  } finally {
    await closeBrowser();
  }
}

const query = `steps=${steps}&width=${width}&height=${height}${fitOnly ? "&fitOnly=1" : ""}${openOnly ? "&openOnly=1" : ""}${saveOnly ? "&saveOnly=1" : ""}${stepsOnly ? "&stepsOnly=1" : ""}`;
const plainFlow = () => measure(tests, `/bare-flow.html?nodes=2000&wires=1500&drive=plain&${query}`, "plain React Flow");
const editor = (name, server = app) => measure(server, `/index.html?drive=editor&name=${encodeURIComponent(name)}&${query}`, server === app ? "the editor" : "the editor before");
// The shader cache's warming: plain React Flow's mount and the editor's open, figures dropped.
const openQuery = `steps=${steps}&width=${width}&height=${height}&openOnly=1`;
async function warmShaderCache(name) {
  await measure(tests, `/bare-flow.html?nodes=2000&wires=1500&drive=plain&${openQuery}`, "plain React Flow (warming)");
  await measure(app, `/index.html?drive=editor&name=${encodeURIComponent(name)}&${openQuery}`, "the editor (warming)");
}

const rows = [
  ["open", "open to first paint (ms)", "open"],
  ["openGap", "  longest gap (ms)", "openGap"],
  ["parse", "  JSON.parse of its text (ms)"],
  ["openRead", "  step: read and parse (ms)"],
  ["openLoad", "  step: check and load (ms)"],
  ["openCanvas", "  step: canvas to its frame (ms)"],
  ["fit", "zoom to fit (ms)"],
  ["fitGap", "  longest gap (ms)"],
  ["fitZoom", "  zoom after fit", undefined, 2],
  ["onePan", "pan at zoom 1 (steps/s)", "onePan", 1, "higher"],
  ["oneDrag", "drag at zoom 1 (steps/s)", "oneDrag", 1, "higher"],
  ["oneShown", "  node elements in view", "oneShown", 0, "none"],
  ["farPan", "pan fitted (steps/s)", "farPan", 1, "higher"],
  ["farDrag", "drag fitted (steps/s)", "farDrag", 1, "higher"],
  ["farShown", "  node elements in view", "farShown", 0, "none"],
  ["save", "Ctrl+S (ms)", "stringifyWrite"],
  ["saveGap", "  longest gap (ms)"],
  ["saveAs", "save as, download (ms)", "stringifyWrite"],
  ["saveAsGap", "  longest gap (ms)"],
  ["stringify", "  JSON.stringify alone (ms)"],
];

console.log(`Big projects in the editor against plain React Flow (2,000 default nodes, zoomed out to 0.12 for "fitted"), WebKitGTK MiniBrowser ${webView.painting}, ${width} × ${height}, median of ${rounds} round${rounds === 1 ? "" : "s"}`);
console.log(shaderCacheNote());
console.log('"longest gap" is the longest time between two animation frames while the step ran (WebKit reports no long tasks); "baseline" for save is JSON.stringify of the same project in the page and a download of its text; steps/s are pointer moves each followed by an animation frame');
try {
  for (const count of counts) {
    const { text, nodes } = generateProject(count);
    const name = JSON.parse(text).name;
    files["/__bench/project.vellicor"] = text;
    if (count === counts[0]) await warmShaderCache(name);
    const results = { editor: [], plain: [], before: [] };
    for (let round = 0; round < rounds; round += 1) {
      if (!fitOnly && !saveOnly) results.plain.push(await plainFlow());
      if (before) results.before.push(await editor(name, before));
      results.editor.push(await editor(name));
      if (verbose) console.error(JSON.stringify(results.editor.at(-1)));
    }
    const pick = (list, key) => median(list.map((result) => result[key]));
    const refused = results.editor.some((result) => result.saveRefused);
    console.log(`\n${nodes} nodes, ${(text.length / 1e6).toFixed(1)} MB          editor   baseline   ratio`);
    if (openOnly) {
      for (const [round, result] of results.editor.entries()) {
        console.log(`  round ${round + 1}: open ${Math.round(result.open)} ms (plain ${Math.round(results.plain[round].open)}), longest gap ${Math.round(result.openGap)}, started at ${(result.openStartWall / 1000).toFixed(3)} s wall clock`);
        console.log(`    ${result.timeline.join(", ")}`);
      }
    }
    if (saveOnly) {
      for (const [round, result] of results.editor.entries()) {
        console.log(`  round ${round + 1}: Ctrl+S ${Math.round(result.save)} ms, longest gap ${Math.round(result.saveGap)}: ${result.saveTimeline.join(", ")}`);
        console.log(`    save as ${Math.round(result.saveAs)} ms, longest gap ${Math.round(result.saveAsGap)}: ${result.saveAsTimeline.join(", ")}`);
      }
    }
    if (stepsOnly) for (const line of stepRatios(results)) console.log(line);
    if (fitOnly) console.log(`  fits (ms / longest gap): ${results.editor.map((result) => `${Math.round(result.fit)} / ${Math.round(result.fitGap)}`).join(", ")}`);
    if (fitOnly && showFrames) {
      for (const result of results.editor) console.log(`  frames (gap ms, zoom, node elements, shapes): ${result.fitFrames.map((entry) => entry.join(" ")).join(" | ")}`);
    }
    for (const [key, label, peerKey, digits = 0, better = "lower"] of rows) {
      const value = pick(results.editor, key);
      if ((fitOnly || openOnly || saveOnly || stepsOnly) && value === undefined) continue;
      const peer = peerKey === undefined ? undefined : pick(peerKey.startsWith("stringify") ? results.editor : results.plain, peerKey);
      const ratio = value === undefined || peer === undefined || better === "none" ? "" : (better === "lower" ? value / peer : peer / value).toFixed(2).padStart(8);
      const format = (figure) => (figure === undefined ? "-" : figure.toFixed(digits));
      const shown = key === "save" && refused ? `${label.replace("(ms)", "refused (ms)")}` : label;
      console.log(`${shown.padEnd(30)}${format(value).padStart(8)} ${format(peer).padStart(10)}${ratio}`);
    }
  }
  console.log(`\nMesa's shader cache held ${shaderCacheFiles()} files at the end`);
} finally {
  webView.close();
  app.close();
  before?.close();
  tests.close();
}
