// On a large generated graph a drag re-renders only the dragged card and the
// frame whose drop preview changes, and the node lands where it was dragged.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { box, centre, nodeOf, openCanvas, setViewport, startCanvas } from "./canvas-lib.mjs";

let env;
let page;

before(async () => {
  env = await startCanvas();
  ({ page } = await openCanvas(env, "fixture=generated&nodes=2000&wires=1500&frames=40"));
  await page.waitForFunction(
    () => {
      const nodes = document.querySelectorAll(".react-flow__node");
      return nodes.length === 2040 && [...nodes].every((node) => node.style.visibility !== "hidden");
    },
    undefined,
    { timeout: 60000 },
  );
});
after(async () => env?.close());

test("at most two card renders per drag step on 2,000 nodes, 1,500 wires and 40 frames", async () => {
  // n1 is a frame member (its frame shows a drop preview), n6 stands alone.
  for (const id of ["n1", "n6"]) {
    const before = await nodeOf(page, id);
    const title = centre(await box(page, `.react-flow__node[data-id="${id}"] .task-title`));
    await page.mouse.move(title.x, title.y);
    await page.mouse.down();
    await page.mouse.move(title.x + 4, title.y);
    await page.evaluate(() => {
      window.__vellicorCardRenders = 0;
    });
    const steps = 30;
    for (let i = 1; i <= steps; i += 1) await page.mouse.move(title.x + 4 + (i * 75) / steps, title.y + (i * 20) / steps);
    const renders = await page.evaluate(() => window.__vellicorCardRenders);
    await page.mouse.up();
    const after = await nodeOf(page, id);
    // The zoom is 0.5: 75 by 20 screen pixels are 150 by 40 units, a place no neighbour's edge pulls at.
    assert.deepEqual({ x: after.position.x - before.position.x, y: after.position.y - before.position.y }, { x: 150, y: 40 }, id);
    assert.ok(renders <= 2 * steps, `${id}: ${renders} card renders in ${steps} steps`);
  }
});

test("cards far outside the view are skipped, keep their size, and are drawn again when the view reaches them", async () => {
  const marks = () =>
    page.evaluate(() => {
      const stage = document.querySelector(".react-flow").getBoundingClientRect();
      const result = { nodes: 0, far: [], nearMarked: [], farSeen: [], heights: new Set() };
      for (const node of document.querySelectorAll(".react-flow__node-task")) {
        result.nodes += 1;
        const rect = node.getBoundingClientRect();
        const inView = rect.right > stage.left && rect.left < stage.right && rect.bottom > stage.top && rect.top < stage.bottom;
        const far = node.hasAttribute("data-far");
        if (far) result.far.push(node.dataset.id);
        if (far && inView) result.nearMarked.push(node.dataset.id);
        const drawn = (element) => getComputedStyle(element).visibility !== "hidden";
        if (far && (drawn(node) || drawn(node.querySelector(".task-card")))) result.farSeen.push(node.dataset.id);
        result.heights.add(Math.round(rect.height));
      }
      return { ...result, heights: [...result.heights] };
    });
  await page.waitForFunction(() => document.querySelectorAll(".react-flow__node[data-far]").length > 0);
  const first = await marks();
  assert.equal(first.nodes, 2000, "every node stays in the page");
  assert.ok(first.far.length > 1500, `${first.far.length} of 2,000 cards skipped at zoom 0.5`);
  assert.deepEqual(first.nearMarked, [], "no card in view is skipped");
  assert.deepEqual(first.farSeen, [], "skipped cards are not drawn");
  assert.deepEqual(first.heights, [first.heights[0]], "a skipped card keeps the size of a drawn one");
  assert.ok(first.far.includes("n1999"));

  // A socket of n0 holds the focus while the view moves to the graph's far corner.
  await page.focus('.react-flow__node[data-id="n0"] .node-socket');
  const last = await nodeOf(page, "n1999");
  await setViewport(page, { x: 200 - last.position.x, y: 200 - last.position.y, zoom: 1 });
  await page.waitForFunction(() => !document.querySelector('.react-flow__node[data-id="n1999"]').hasAttribute("data-far"));
  const moved = await marks();
  assert.deepEqual(moved.nearMarked, [], "no card in the new view is skipped");
  assert.ok(!moved.far.includes("n0"), "the card holding the focus is drawn");
  assert.ok(moved.far.includes("n1"));
  const title = centre(await box(page, '.react-flow__node[data-id="n1999"] .task-title'));
  assert.equal(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.textContent, title), "Node 1999");
});
