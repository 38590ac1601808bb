// The canvas against plain React Flow in headless Chromium, both on the same
// generated graph (2,000 io nodes, 1,500 wires and 40 frames, then 5,000
// nodes): mount time to the first painted frame with every node measured,
// and a drag of one node over 60 pointer steps (time per step, steps per
// second, the longest step, and card renders per step on the canvas).
//
//   cd frontend && npm run build:test-pages && cd .. && node bench/canvas-bench.mjs [sizes…] [--rounds=N] [--zoom=0.5,0.12] [--drawing]
//
// With --drawing the canvas is measured against itself instead: drawn in
// full and drawn as shapes at the zooms given (below 30 % only shapes do
// anything), whatever the size; the figures behind the node counts at which a
// canvas's cards become shapes (frontend/src/canvas/farShapes.ts).
//
// Each drag step is one pointer move followed by the next animation frame, so
// a step's time is what the user waits for the node to follow the pointer.
// The pages are measured in turn, N rounds each (3 unless given), and every
// figure is the median of its rounds, so a busy machine skews every side
// alike. The page folder can be changed with CANVAS_BENCH_PAGES.
// Targets: at most 2 card renders per step, every ratio to plain React Flow at
// most 1.0, and 50 steps per second at 2,000 nodes as the aim. The "+layers"
// column is plain React Flow with the dotted background and the minimap that
// the canvas must show: what those two layers cost on their own; "+features"
// adds, still with React Flow's own nodes and edges, what the canvas's graph
// asks of React Flow (frames as parent nodes, named sockets, the canvas's
// levels in "manual" z-order): what React Flow itself spends on them.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const { launch, serve } = await import(join(root, "tests/browser/lib.mjs"));
const { benchArguments, compareDrawings, compareRounds, dragFigures, generatedNodeSelector, headingPoint, isCanvasPage, pageAddress } = await import(join(root, "bench/lib/canvas-report.mjs"));
const pages = process.env.CANVAS_BENCH_PAGES ?? join(root, "frontend/dist-test");
if (!existsSync(join(pages, "canvas.html")) || !existsSync(join(pages, "bare-flow.html"))) {
  console.error("Build the test pages first: cd frontend && npm run build:test-pages");
  process.exit(1);
}

const { counts, rounds, zooms, drawing } = benchArguments(process.argv.slice(2));
const wires = 1500;
const frames = 40;
const steps = 60;

const server = await serve(pages);
const browser = await launch();

/**
 * Every node of the page is in React Flow and the cards in the page are
 * measured (React Flow shows a node once it has measured it). The canvas
 * keeps only the cards near the view in the page on a large graph, so there
 * React Flow's own count of the nodes tells, not the page's.
 */
const allMeasured = ({ selector, expected, canvas }) => {
  const nodes = document.querySelectorAll(".react-flow__node");
  const shown = document.querySelectorAll(selector).length;
  const held = canvas ? window.harness?.instance()?.getNodes().filter((node) => node.type === "task").length : shown;
  return shown > 0 && held === expected && [...nodes].every((node) => node.style.visibility !== "hidden");
};
const nextFrame = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));

async function measure(kind, count, zoom) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const page = await context.newPage();
  const nodes = { selector: generatedNodeSelector(kind), expected: count, canvas: isCanvasPage(kind) };
  await page.goto(server.url + pageAddress(kind, { count, wires, frames, zoom }));
  await page.waitForFunction(allMeasured, nodes, { timeout: 300000, polling: 50 });
  await page.evaluate(nextFrame);
  const mount = await page.evaluate(() => performance.now());

  // Grab node n1 (a frame member on the canvas) by its title, or by its label, once the pointer is over it.
  const over = await page.evaluate(headingPoint, "n1");
  await page.mouse.move(over.x, over.y);
  const selector = isCanvasPage(kind) ? '.react-flow__node[data-id="n1"] .task-title' : '.react-flow__node[data-id="n1"]';
  const found = await page.locator(selector).first().boundingBox();
  const start = { x: found.x + found.width / 2, y: found.y + found.height / 2 };
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 4, start.y);
  await page.evaluate(nextFrame);
  // The count exists only in builds that keep it (the test pages' build does).
  const counted = await page.evaluate(() => {
    const kept = typeof window.__vellicorCardRenders === "number";
    window.__vellicorCardRenders = 0;
    return kept;
  });
  const times = [];
  for (let i = 1; i <= steps; i += 1) {
    const before = performance.now();
    await page.mouse.move(start.x + 4 + i * 3, start.y + i * 2);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
    times.push(performance.now() - before);
  }
  const renders = await page.evaluate(() => window.__vellicorCardRenders ?? 0);
  await page.mouse.up();
  await context.close();
  return dragFigures({ mount, times, renders: isCanvasPage(kind) && counted ? renders : undefined });
}

await (drawing ? compareDrawings : compareRounds)({
  title: drawing
    ? `The canvas drawn in full and as shapes, headless Chromium, ${steps} drag steps (${wires} wires, ${frames} frames at most)`
    : `Canvas against plain React Flow, headless Chromium, ${steps} drag steps (${wires} wires, ${frames} frames on the canvas)`,
  counts,
  zooms,
  rounds,
  measure,
});

await browser.close();
await server.close();
