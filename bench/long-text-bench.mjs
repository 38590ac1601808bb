// A node title of 5 MB (in UTF-8, words in English and Chinese) in a valid
// project file, as a user meets it: opening the file and selecting nodes in
// the built editor, in the desktop web view's engine (WebKitGTK's MiniBrowser
// on a virtual X display, 1440 × 900) and in Chromium. The page drives itself
// (bench/lib/long-text-drive.js, added by this script's server): it opens the
// project through File, Open, then clicks the headings of four nodes one
// after the other (an ordinary node from no selection, another ordinary node,
// the node with the long title, and the first node again) and times each
// until the card is selected, the inspector holds the node's whole title and
// two frames are drawn; "longest gap" is the longest time the page drew no
// frame from the click until a second later (the selection's draft is
// written meanwhile). Baseline from the same run: the same project without
// long texts, its tables made as much larger as make the file as large
// (`longTextProjects` in bench/lib/generated-project.mjs), measured the same way.
//
//   node bench/long-text-bench.mjs [--rounds=N] [--bytes=N] [--webview-only | --chromium-only]
//
// Targets: selecting the node with the long title within 2x of selecting the
// same node in the file without long texts, and opening the file within 2x of
// opening that file. Figures are medians of N rounds (3 unless given), the
// pages measured in turn, each in a fresh browser (web view) or browser
// context (Chromium). PROJECT_BENCH_BEFORE names another build of the editor,
// measured in the same rounds right before this one. Needs the built editor
// (frontend/dist, or PROJECT_BENCH_APP), Chromium, and for the web view
// Xvfb, xdotool and MiniBrowser (bench/lib/webview.mjs).
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { longTextProjects, longTitleNode } from "./lib/generated-project.mjs";
import { startPageServer } from "./lib/page-server.mjs";
import { median } from "./lib/project-steps.mjs";
import { shaderCacheNote } from "./lib/shader-cache.mjs";
import { requireMiniBrowser, startWebView } from "./lib/webview.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const { launch } = await import(join(root, "tests/browser/lib.mjs"));
const appPages = process.env.PROJECT_BENCH_APP ?? join(root, "frontend/dist");
const beforePages = process.env.PROJECT_BENCH_BEFORE;
for (const pages of [appPages, beforePages]) {
  if (pages && !existsSync(join(pages, "index.html"))) {
    console.error(`No built editor in ${pages} (cd frontend && npm run build)`);
    process.exit(1);
  }
}

const args = process.argv.slice(2);
const option = (name) => args.find((arg) => arg.startsWith(`--${name}=`))?.slice(name.length + 3);
const rounds = Math.max(1, Number(option("rounds") ?? 3) || 3);
const bytes = Number(option("bytes") ?? 5_000_000);
const engines = args.includes("--chromium-only") ? ["chromium"] : args.includes("--webview-only") ? ["webview"] : ["webview", "chromium"];
if (engines.includes("webview")) requireMiniBrowser();
const [width, height] = [1440, 900];
// The nodes clicked, in the first frame of the generated project: two ordinary io nodes and the one whose title is long.
const clicked = ["node-4", "node-10", longTitleNode];

const projects = longTextProjects(bytes);
const scripts = {
  "/__bench/drive.js": readFileSync(join(root, "bench/lib/long-text-drive.js")),
  "/__bench/page-drive.mjs": readFileSync(join(root, "bench/lib/page-drive.mjs")),
  "/__bench/view-probes.mjs": readFileSync(join(root, "bench/lib/view-probes.mjs")),
};
const files = {};
const htmlTail = '<script type="module" src="/__bench/drive.js"></script>';
const app = await startPageServer(appPages, { scripts, files, htmlTail });
const before = beforePages ? await startPageServer(beforePages, { scripts, files, htmlTail }) : undefined;

/** A page of the engine: `show(url)` opens the address and returns a function that closes it. */
async function startEngine(engine) {
  if (engine === "webview") {
    const webView = await startWebView({ width, height });
    return { label: `WebKitGTK MiniBrowser, ${webView.painting}`, show: webView.show, close: webView.close };
  }
  const browser = await launch();
  return {
    label: "Chromium",
    async show(url) {
      const context = await browser.newContext({ viewport: { width, height }, locale: "en-US" });
      await (await context.newPage()).goto(url);
      return () => context.close();
    },
    close: () => browser.close(),
  };
}

/** The figures of one page: the server's editor opening `project` and selecting the clicked nodes. */
async function measure(engine, server, project) {
  files["/__bench/project.vellicor"] = project.text;
  const result = server.figures("the editor", 900000);
  const close = await engine.show(`${server.origin}/index.html?name=${encodeURIComponent(project.name)}&nodes=${clicked.join(",")}&width=${width}&height=${height}`);
  try {
    const figures = await result;
    if (figures.error) throw new Error(figures.error);
    if (figures.viewport[0] !== width || figures.viewport[1] !== height) throw new Error(`the page was ${figures.viewport.join(" × ")}, not ${width} × ${height}`);
    return figures;
  } finally {
    await close();
  }
}

const rows = [
  ["open", "open the file"],
  ["target", `select ${longTitleNode}, the long title's node`],
  ["targetGap", "  longest gap"],
  ["ordinary", "select an ordinary node"],
  ["ordinaryGap", "  longest gap"],
  ["after", "select another node after it"],
  ["afterGap", "  longest gap"],
];
const megabytes = (text) => (Buffer.byteLength(text) / 1e6).toFixed(2);

console.log(`A node title of ${(bytes / 1e6).toFixed(1)} MB: the file ${megabytes(projects.long.text)} MB, against the same project without long texts and with larger tables, ${megabytes(projects.plain.text)} MB; ${width} × ${height}, median of ${rounds} round${rounds === 1 ? "" : "s"}; times in ms, until two frames are drawn`);
if (engines.includes("webview")) console.log(shaderCacheNote());
try {
  for (const name of engines) {
    const engine = await startEngine(name);
    try {
      // The web view's shader cache is warmed by a page first (figures dropped).
      if (name === "webview") await measure(engine, app, projects.plain);
      const results = { long: [], plain: [], beforeLong: [], beforePlain: [] };
      for (let round = 0; round < rounds; round += 1) {
        if (before) {
          results.beforePlain.push(await measure(engine, before, projects.plain));
          results.beforeLong.push(await measure(engine, before, projects.long));
        }
        results.plain.push(await measure(engine, app, projects.plain));
        results.long.push(await measure(engine, app, projects.long));
      }
      const pick = (list, key) => median(list.map((figures) => figures[key]));
      console.log(`\n${engine.label}`);
      console.log(`${"".padEnd(40)}${"long title".padStart(11)}${"plain file".padStart(11)}${"ratio".padStart(7)}${before ? `${"before".padStart(11)}${"ratio".padStart(7)}` : ""}`);
      for (const [key, label] of rows) {
        const baseline = pick(results.plain, key);
        const cells = [pick(results.long, key), baseline, pick(results.long, key) / baseline];
        if (before) cells.push(pick(results.beforeLong, key), pick(results.beforeLong, key) / pick(results.beforePlain, key));
        console.log(`${label.padEnd(40)}${cells.map((value, index) => (index % 2 === 0 && index > 0 ? value.toFixed(2).padStart(7) : value.toFixed(0).padStart(11))).join("")}`);
      }
      const sameFile = pick(results.long, "target") / pick(results.long, "ordinary");
      console.log(`  the long title's node against an ordinary node of the same file: ${sameFile.toFixed(2)}x`);
      for (const [round, figures] of results.long.entries()) {
        const plain = results.plain[round];
        console.log(`  round ${round + 1}: ${rows.filter(([key]) => !key.endsWith("Gap")).map(([key]) => `${key} ${Math.round(figures[key])}/${Math.round(plain[key])}`).join(", ")}`);
      }
    } finally {
      await engine.close();
    }
  }
  console.log("\nTargets: the long title's node selected within 2x of the same node in the plain file, the file opened within 2x of the plain file");
} finally {
  app.close();
  before?.close();
}
