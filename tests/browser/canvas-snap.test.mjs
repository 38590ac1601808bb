// Drag snapping with real mouse gestures: the pull onto a neighbour's centre
// and edges, its reach at other zooms, the guides while dragging, and no
// snapping for several selected nodes or a touch drag.
import assert from "node:assert/strict";
import { before, test } from "node:test";
import { box, centre, io, loadGraph, mouseDrag, nodeOf, openCanvas, setViewport, canvasSuite, touchDrag } from "./canvas-lib.mjs";

const env = canvasSuite();
let page;

before(async () => {
  ({ page } = await openCanvas(env));
});

const guideState = () =>
  page.evaluate(() =>
    [...document.querySelectorAll("path.drag-alignment-guide")].map((path) => ({
      axis: path.dataset.axis,
      anchor: path.dataset.anchor,
      d: path.getAttribute("d"),
    })),
  );

/** Drags D from (400, 0) so that it would land at x = target, returning the guides seen mid-drag. */
async function dragTo(target, zoom, { touch = false, selectBoth = false } = {}) {
  await loadGraph(page, { nodes: [io("ref", 0, 200, { selected: selectBoth }), io("d", 400, 0, { selected: selectBoth })] });
  await setViewport(page, { x: 100, y: 300, zoom });
  const title = centre(await box(page, '.react-flow__node[data-id="d"] .task-title'));
  const dx = (target - 400) * zoom;
  const drag = touch ? touchDrag : mouseDrag;
  const seen = await drag(page, title, dx, 0, { steps: 16, during: guideState });
  return { seen, node: await nodeOf(page, "d") };
}

test("a same-size node 3 units off snaps onto the centre line and shows one centre guide", async () => {
  const { seen, node } = await dragTo(3, 1);
  assert.deepEqual(node.position, { x: 0, y: 0 });
  assert.equal(seen.length, 1);
  assert.deepEqual({ axis: seen[0].axis, anchor: seen[0].anchor }, { axis: "y", anchor: "center" });
  // The guide runs from 4 units above D's top to 4 below ref's bottom (88 high) at x = 112.
  assert.equal(seen[0].d, "M 112 -4 L 112 292");
  assert.equal(await page.locator(".drag-guides").count(), 0);
});

test("the pull reaches 6 screen pixels at every zoom", async () => {
  for (const [target, zoom, landed] of [
    [7, 1, 7],
    [12, 0.5, 0],
    [14, 0.5, 14],
  ]) {
    const { node } = await dragTo(target, zoom);
    assert.equal(node.position.x, landed, `x ${target} at zoom ${zoom}`);
  }
});

test("two selected nodes or a touch drag neither snap nor show guides", async () => {
  // Touch input is handled only where the page reports a touch screen.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  for (const options of [{ selectBoth: true }, { touch: true }]) {
    const { seen, node } = await dragTo(3, 1, options);
    assert.deepEqual(seen, [], JSON.stringify(options));
    assert.equal(node.position.x, 3, JSON.stringify(options));
  }
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: false });
  await cdp.detach();
});

test("equal gaps to two neighbours show spacing guides, which never move the node", async () => {
  await loadGraph(page, { nodes: [io("left", 0, 0), io("right", 529, 0), io("d", 300, 300)] });
  await setViewport(page, { x: 50, y: 100, zoom: 1 });
  const title = centre(await box(page, '.react-flow__node[data-id="d"] .task-title'));
  // Dropped at x 264: 40 from the left neighbour's edge (224), 41 from the right one's (529 - 224).
  const spacing = await mouseDrag(page, title, -36, -297, {
    steps: 10,
    during: () => page.evaluate(() => document.querySelectorAll(".drag-spacing-guide").length),
  });
  assert.equal(spacing, 2);
  const node = await nodeOf(page, "d");
  assert.deepEqual(node.position, { x: 264, y: 0 });
});
