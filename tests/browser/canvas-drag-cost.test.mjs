// On a large generated graph a drag re-renders only the dragged card and the
// frame whose drop preview changes, and the node lands where it was dragged.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { box, centre, loadGraph, nodeOf, openCanvas, setViewport, startCanvas } from "./canvas-lib.mjs";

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
      const result = { nodes: 0, far: [], nearMarked: [], farSeen: [], sketchedNear: [], fullFar: [], heights: new Set() };
      for (const node of document.querySelectorAll(".react-flow__node-task")) {
        result.nodes += 1;
        const rect = node.getBoundingClientRect();
        const inView = rect.right > stage.left && rect.left < stage.right && rect.bottom > stage.top && rect.top < stage.bottom;
        const far = node.hasAttribute("data-far");
        if (far) result.far.push(node.dataset.id);
        if (far && inView) result.nearMarked.push(node.dataset.id);
        const drawn = (element) => getComputedStyle(element).visibility !== "hidden";
        if (far && (drawn(node) || drawn(node.querySelector(".task-card")))) result.farSeen.push(node.dataset.id);
        const sketch = node.querySelector(".card-sketch") !== null;
        if (sketch && !far) result.sketchedNear.push(node.dataset.id);
        if (!sketch && far) result.fullFar.push(node.dataset.id);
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
  assert.deepEqual(first.sketchedNear, [], "cards near the view are built in full");
  assert.deepEqual(first.fullFar, [], "far io cards are sketches");
  assert.deepEqual(first.heights, [first.heights[0]], "a skipped card keeps the size of a drawn one");
  assert.ok(first.far.includes("n1999"));

  // A socket of n0 holds the focus while the view moves to the graph's far corner.
  await page.focus('.react-flow__node[data-id="n0"] .node-socket');
  const last = await nodeOf(page, "n1999");
  await setViewport(page, { x: 200 - last.position.x, y: 200 - last.position.y, zoom: 1 });
  await page.waitForFunction(() => !document.querySelector('.react-flow__node[data-id="n1999"]').hasAttribute("data-far"));
  const moved = await marks();
  assert.deepEqual(moved.nearMarked, [], "no card in the new view is skipped");
  assert.deepEqual(moved.sketchedNear, [], "cards the view reached are built in full");
  assert.ok(!moved.far.includes("n0"), "the card holding the focus is drawn");
  assert.ok(moved.far.includes("n1"));
  const title = centre(await box(page, '.react-flow__node[data-id="n1999"] .task-title'));
  assert.equal(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.textContent, title), "Node 1999");
});

test("a far io card is a sketch with its sockets where the full card has them, built in full when the view comes near", async () => {
  const kinds = [
    { id: "none" },
    { id: "wide", inputs: ["a:int"], outputs: ["x:int", "y:float", "z:string"] },
    { id: "tall", inputs: ["a:int", "b:int", "c:list"], outputs: ["out:int"], hideNames: true },
    { id: "one", outputs: ["out:bytes"] },
  ];
  const far = kinds.map((kind, index) => ({ ...kind, x: 9000 + index * 300, y: 40, title: kind.id }));
  await loadGraph(page, { viewport: { x: 0, y: 0, zoom: 1 }, nodes: [{ id: "near", x: 40, y: 40, title: "near" }, ...far] });
  // Each socket relative to its node in flow units, from the page and from
  // React Flow's own measurement, which the wires are drawn from.
  const sockets = () =>
    page.evaluate((ids) => {
      const zoom = window.harness.instance().getZoom();
      return ids.map((id) => {
        const node = document.querySelector(`.react-flow__node[data-id="${id}"]`);
        const at = node.getBoundingClientRect();
        const measured = window.harness.instance().getInternalNode(id).internals.handleBounds;
        const place = (rect) => [Math.round(rect.x * 100) / 100, Math.round(rect.y * 100) / 100, rect.width, rect.height];
        return {
          id,
          sketch: node.querySelector(".card-sketch") !== null,
          size: [at.width / zoom, at.height / zoom].map(Math.round),
          page: [...node.querySelectorAll(".node-socket")].map((socket) => {
            const rect = socket.getBoundingClientRect();
            return [socket.dataset.handleid, ...place({ x: (rect.left - at.left) / zoom, y: (rect.top - at.top) / zoom, width: rect.width / zoom, height: rect.height / zoom })];
          }),
          measured: [...(measured.target ?? []), ...(measured.source ?? [])].map((handle) => [handle.id, ...place(handle)]),
        };
      });
    }, kinds.map((kind) => kind.id));

  const sketched = await sockets();
  assert.deepEqual(sketched.map((card) => card.sketch), [true, true, true, true]);
  await setViewport(page, { x: -8900, y: 0, zoom: 1 });
  await page.waitForFunction(() => document.querySelectorAll(".card-sketch").length === 0);
  // The card the view left stays built, hidden while far.
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="near"]').hasAttribute("data-far"));
  assert.equal(await page.locator('.react-flow__node[data-id="near"] .task-title').textContent(), "near");
  const built = await sockets();
  for (const [index, card] of built.entries()) {
    const before = sketched[index];
    assert.equal(card.sketch, false, card.id);
    assert.deepEqual(before.size, card.size, `${card.id}: the sketch has the card's size`);
    assert.deepEqual(before.page, card.page, `${card.id}: the sketch's sockets sit where the card's do`);
    assert.deepEqual(card.measured, card.page, `${card.id}: the sockets React Flow measured on the sketch are the card's`);
  }
  assert.equal(await page.locator('.react-flow__node[data-id="wide"] .task-title').textContent(), "wide");
});
