// Helpers for the canvas tests: the canvas test page (built into
// frontend/dist-test by `npm run build:test-pages`), graphs loaded into it,
// the viewport and real pointer gestures.
import { TEST_PAGES, browserSuite, openPage } from "./lib.mjs";

export { TEST_PAGES };

/** The file's server of the test pages and its browser (see browserSuite in lib.mjs). */
export const canvasSuite = () => browserSuite(TEST_PAGES, { needs: "canvas.html" });

/** Opens the canvas page; `query` picks the language, fixture, tool or layout. */
export async function openCanvas(env, query = "", options = {}) {
  await env.ready?.();
  const opened = await openPage(env.browser, `${env.server.url}/canvas.html${query ? `?${query}` : ""}`, options);
  await opened.page.waitForSelector("body[data-ready]", { timeout: 120000 });
  await opened.page.waitForSelector(".react-flow__viewport");
  return opened;
}

/** Loads a graph (compact spec of the test page) as a new document and waits until its nodes are measured. */
export async function loadGraph(page, spec, rendered = spec.nodes.length) {
  await page.evaluate((value) => window.harness.load(value), spec);
  await page.waitForFunction(
    (count) => {
      const nodes = [...document.querySelectorAll(".react-flow__node")];
      return nodes.length === count && nodes.every((node) => node.style.visibility !== "hidden");
    },
    rendered,
  );
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/** Waits until the page has drawn two more frames. */
const nextFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

/**
 * Sets the view and waits until the canvas draws it. A graph just loaded may
 * still place its view once it has measured its nodes (later on a busy
 * machine), so the view is set again until it stays.
 */
export async function setViewport(page, viewport) {
  for (let attempt = 1; ; attempt += 1) {
    await page.evaluate((value) => window.harness.instance().setViewport(value), viewport);
    await nextFrames(page);
    const now = await page.evaluate(() => window.harness.instance().getViewport());
    const same = ["x", "y", "zoom"].every((key) => Math.abs(now[key] - viewport[key]) < 1e-6);
    if (same) return;
    if (attempt === 5) throw new Error(`the view stays at ${JSON.stringify(now)} instead of ${JSON.stringify(viewport)}`);
  }
}

export const graphOf = (page) => page.evaluate(() => window.harness.graph());
export const nodeOf = async (page, id) => (await graphOf(page)).nodes.find((node) => node.id === id);

/** The client box of the first element matching the selector. */
export async function box(page, selector) {
  const found = await page.locator(selector).first().boundingBox();
  if (!found) throw new Error(`no box for ${selector}`);
  return found;
}

export const centre = (b) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });

/**
 * The first pointer travel of a drag: React Flow starts a node drag once the
 * pointer has moved more than 3 pixels, so every gesture first travels 4
 * pixels and then on to the wanted distance; the node follows the pointer
 * from the press.
 */
function lead(dx, dy, distance = 4) {
  const length = Math.hypot(dx, dy) || 1;
  return { x: (distance * dx) / length, y: (distance * dy) / length };
}

/** A mouse drag that moves the grabbed node by (dx, dy) screen pixels; `during` runs before the release. */
export async function mouseDrag(page, from, dx, dy, { steps = 12, during } = {}) {
  const start = lead(dx, dy);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + start.x, from.y + start.y);
  await page.mouse.move(from.x + dx, from.y + dy, { steps });
  // What the page shows mid-drag, once it has drawn the last move.
  const seen = during ? (await nextFrames(page), await during()) : undefined;
  await page.mouse.up();
  return seen;
}

/** A one-finger touch drag through the DevTools protocol. */
export async function touchDrag(page, from, dx, dy, { steps = 12, during } = {}) {
  const cdp = await page.context().newCDPSession(page);
  const point = (x, y) => [{ x, y, id: 1 }];
  // Beyond the browser's touch slop, which holds back shorter first moves.
  const start = lead(dx, dy, 30);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from.x, from.y) });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(from.x + start.x, from.y + start.y) });
  for (let i = 1; i <= steps; i += 1) {
    await cdp.send("Input.dispatchTouchEvent", {
      type: "touchMove",
      touchPoints: point(from.x + start.x + ((dx - start.x) * i) / steps, from.y + start.y + ((dy - start.y) * i) / steps),
    });
  }
  const seen = during ? (await nextFrames(page), await during()) : undefined;
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
  return seen;
}

export const io = (id, x, y, extra = {}) => ({ id, x, y, inputs: ["in:int"], outputs: ["out:int"], ...extra });
