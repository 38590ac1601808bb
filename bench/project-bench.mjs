// Big projects as a user meets them, in headless Chromium: the built editor
// opens a generated project (frames, packed nodes, comments, tables) through
// File, Open, pans and drags a node at zoom 1, fits the whole project into
// view, pans and drags again while fitted, saves with Ctrl+S into the file it
// opened and saves as a new file. Plain React Flow mounting 2,000 default nodes, panned and dragged
// at zoom 1 and zoomed out to 0.12, is measured in the same run, and so is
// JSON.stringify of the same project in the page and the write of its text
// into a file, the floor of any save.
//
//   node bench/project-bench.mjs [sizes…] [--rounds=N] [--steps-only]
//
// --steps-only measures the open and the pan and drag at zoom 1 alone and
// prints each round's ratios; PROJECT_BENCH_BEFORE names another build of the
// editor, measured in the same rounds right before this one.
//
// Sizes are 1,000, 5,000 and 20,000 nodes unless given (a size followed by
// "t", such as 20000t, has big tables: 44.8 MB at 20,000 nodes); figures are medians
// of N rounds (1 unless given). "longest task" is the longest task of the
// page (PerformanceObserver "longtask") while the step ran. A step's time
// ends on the second animation frame after the page shows its result.
// Needs the built editor (frontend/dist) and the test pages
// (frontend/dist-test); scripts/bench.sh builds both. PROJECT_BENCH_APP and
// PROJECT_BENCH_PAGES name other folders for them. "ratio" is the editor's time over the
// baseline's (a step's time for steps per second): below 1.0 is faster.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const { launch, serve } = await import(join(root, "tests/browser/lib.mjs"));
const { generateProject, projectSizes } = await import(join(root, "bench/lib/generated-project.mjs"));
const { longestSince, measureSteps, median, projectSteps, settle, startLongTasks, stepRatios, zoomTo } = await import(join(root, "bench/lib/project-steps.mjs"));
const appPages = process.env.PROJECT_BENCH_APP ?? join(root, "frontend/dist");
const testPages = process.env.PROJECT_BENCH_PAGES ?? join(root, "frontend/dist-test");
if (!existsSync(join(appPages, "index.html")) || !existsSync(join(testPages, "bare-flow.html"))) {
  console.error("Build the editor and the test pages first: cd frontend && npm run build && npm run build:test-pages (scripts/bench.sh does both)");
  process.exit(1);
}

const args = process.argv.slice(2);
const roundsArg = args.find((arg) => arg.startsWith("--rounds="));
const rounds = roundsArg ? Math.max(1, Number(roundsArg.slice("--rounds=".length)) || 1) : 1;
const sizes = projectSizes(args);
const stepsOnly = args.includes("--steps-only");
const beforePages = process.env.PROJECT_BENCH_BEFORE;
if (beforePages && !existsSync(join(beforePages, "index.html"))) {
  console.error(`No built editor in ${beforePages}`);
  process.exit(1);
}
const steps = 30;

const app = await serve(appPages);
const before = beforePages ? await serve(beforePages) : undefined;
const tests = await serve(testPages);
const browser = await launch();

/** Plain React Flow, 2,000 default nodes and 1,500 wires: mount, then pan and drag at zoom 1 and at 0.12. */
async function plainFlow() {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  await context.addInitScript(startLongTasks);
  const page = await context.newPage();
  await page.goto(`${tests.url}/bare-flow.html?nodes=2000&wires=1500`);
  await page.waitForFunction(
    () => document.querySelectorAll(".react-flow__node").length === 2000 && [...document.querySelectorAll(".react-flow__node")].every((node) => node.style.visibility !== "hidden"),
    undefined,
    { timeout: 300000, polling: 50 },
  );
  await settle(page);
  const figures = { open: await page.evaluate(() => performance.now()), openLongest: await longestSince(page, 0) };
  await zoomTo(page, 1);
  Object.assign(figures, await measureSteps(page, { steps, pan: "left", prefix: "one" }));
  if (stepsOnly) {
    await context.close();
    return figures;
  }
  await zoomTo(page, 0.12);
  Object.assign(figures, await measureSteps(page, { steps, pan: "left", prefix: "far" }));
  await context.close();
  return figures;
}

async function editor(count, text, server = app) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, locale: "en-US" });
  await context.addInitScript(startLongTasks);
  const page = await context.newPage();
  await page.goto(`${server.url}/`);
  await page.locator(".editor").waitFor();
  await settle(page);
  const figures = await projectSteps(page, { text, name: `Generated ${count}`, steps, stepsOnly });
  await context.close();
  return figures;
}

const rows = [
  ["open", "open to first paint (ms)", "open"],
  ["openLongest", "  longest task (ms)", "openLongest"],
  ["openRead", "  step: read and parse (ms)"],
  ["openLoad", "  step: check and load (ms)"],
  ["openCanvas", "  step: canvas to its frame (ms)"],
  ["fit", "zoom to fit (ms)"],
  ["fitLongest", "  longest task (ms)"],
  ["fitZoom", "  zoom after fit", undefined, 2],
  ["onePan", "pan at zoom 1 (steps/s)", "onePan", 1, "higher"],
  ["oneDrag", "drag at zoom 1 (steps/s)", "oneDrag", 1, "higher"],
  ["farPan", "pan fitted (steps/s)", "farPan", 1, "higher"],
  ["farDrag", "drag fitted (steps/s)", "farDrag", 1, "higher"],
  ["save", "Ctrl+S save (ms)", "stringifyWrite"],
  ["saveLongest", "  longest task (ms)"],
  ["saveAs", "save as (ms)", "stringifyWrite"],
  ["saveAsLongest", "  longest task (ms)"],
  ["stringify", "  JSON.stringify alone (ms)"],
];

console.log(`Big projects in the editor against plain React Flow (2,000 default nodes, zoomed out to 0.12 for "fitted"), headless Chromium, 1440 × 900, median of ${rounds} round${rounds === 1 ? "" : "s"}`);
console.log('"baseline" for save is JSON.stringify of the same project in the page and the write of its text to a file; steps/s are pointer moves each followed by an animation frame');
for (const { count, tableRows } of sizes) {
  const { text, nodes } = generateProject(count, { tableRows });
  const results = { editor: [], plain: [], before: [] };
  for (let round = 0; round < rounds; round += 1) {
    results.plain.push(await plainFlow());
    if (before) results.before.push(await editor(count, text, before));
    results.editor.push(await editor(count, text));
  }
  const pick = (list, key) => median(list.map((result) => result[key]));
  console.log(`\n${nodes} nodes, ${(text.length / 1e6).toFixed(1)} MB          editor   baseline   ratio`);
  if (stepsOnly) for (const line of stepRatios(results)) console.log(line);
  for (const [key, label, peerKey, digits = 0, better = "lower"] of rows) {
    const value = pick(results.editor, key);
    if (stepsOnly && value === undefined) continue;
    const peer = peerKey === undefined ? undefined : pick(peerKey.startsWith("stringify") ? results.editor : results.plain, peerKey);
    const ratio = value === undefined || peer === undefined ? "" : (better === "lower" ? value / peer : peer / value).toFixed(2).padStart(8);
    const format = (figure) => (figure === undefined ? "-" : figure.toFixed(digits));
    console.log(`${label.padEnd(30)}${format(value).padStart(8)} ${format(peer).padStart(10)}${ratio}`);
  }
}

await browser.close();
await app.close();
await before?.close();
await tests.close();
