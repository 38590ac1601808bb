// On a large generated graph a drag re-renders only the dragged card and the
// frame whose drop preview changes, and the node lands where it was dragged.
import assert from "node:assert/strict";
import { before, test } from "node:test";
import { box, centre, loadGraph, nodeOf, openCanvas, setViewport, canvasSuite } from "./canvas-lib.mjs";

const env = canvasSuite();
let page;

before(async () => {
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
    const steps = 10;
    // The node follows the pointer from the press: 75 by 20 pixels in all, the first 4 past the drag threshold.
    for (let i = 1; i <= steps; i += 1) await page.mouse.move(title.x + 4 + (i * 71) / steps, title.y + (i * 20) / steps);
    const renders = await page.evaluate(() => window.__vellicorCardRenders);
    await page.mouse.up();
    const after = await nodeOf(page, id);
    // The zoom is 0.5: 75 by 20 screen pixels are 150 by 40 units, a place no neighbour's edge pulls at.
    assert.deepEqual({ x: after.position.x - before.position.x, y: after.position.y - before.position.y }, { x: 150, y: 40 }, id);
    assert.ok(renders <= 2 * steps, `${id}: ${renders} card renders in ${steps} steps`);
  }
});

test("cards far outside the view are skipped, keep their measured size, and are drawn again when the view reaches them", async () => {
  const marks = () =>
    page.evaluate(() => {
      const stage = document.querySelector(".react-flow").getBoundingClientRect();
      const { zoom } = window.harness.instance().getViewport();
      const result = { nodes: 0, far: [], nearMarked: [], farSeen: [], farLaidOut: [], sketchedNear: [], fullFar: [], heights: new Set() };
      for (const node of document.querySelectorAll(".react-flow__node-task")) {
        result.nodes += 1;
        const id = node.dataset.id;
        const rect = node.getBoundingClientRect();
        const inView = rect.right > stage.left && rect.left < stage.right && rect.bottom > stage.top && rect.top < stage.bottom;
        const far = node.hasAttribute("data-far");
        if (far) result.far.push(id);
        if (far && inView) result.nearMarked.push(id);
        const drawn = (element) => getComputedStyle(element).visibility !== "hidden";
        if (far && (drawn(node) || drawn(node.firstElementChild))) result.farSeen.push(id);
        if (far && getComputedStyle(node).display !== "none") result.farLaidOut.push(id);
        const sketch = node.querySelector(".card-sketch") !== null;
        if (sketch && !far) result.sketchedNear.push(id);
        if (!sketch && far) result.fullFar.push(id);
        // A far card is out of the layout: its size is the one React Flow measured (and draws the wires from).
        result.heights.add(Math.round(far ? window.harness.instance().getInternalNode(id).measured.height : rect.height / zoom));
      }
      return { ...result, heights: [...result.heights] };
    });
  await page.waitForFunction(() => document.querySelectorAll(".react-flow__node[data-far]").length > 0);
  const first = await marks();
  assert.equal(first.nodes, 2000, "every node stays in the page");
  assert.ok(first.far.length > 1500, `${first.far.length} of 2,000 cards skipped at zoom 0.5`);
  assert.deepEqual(first.nearMarked, [], "no card in view is skipped");
  assert.deepEqual(first.farSeen, [], "skipped cards are not drawn");
  assert.deepEqual(first.farLaidOut, [], "skipped io cards are out of the layout");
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

test("a far io card is a sketch out of the layout whose size and sockets React Flow knows where the full card has them", async () => {
  const kinds = [
    { id: "none" },
    { id: "wide", inputs: ["a:int"], outputs: ["x:int", "y:float", "z:string"] },
    { id: "tall", inputs: ["a:int", "b:int", "c:list"], outputs: ["out:int"], hideNames: true },
    { id: "one", outputs: ["out:bytes"] },
  ];
  const far = kinds.map((kind, index) => ({ ...kind, x: 9000 + index * 300, y: 40, title: kind.id }));
  await loadGraph(page, { viewport: { x: 0, y: 0, zoom: 1 }, nodes: [{ id: "near", x: 40, y: 40, title: "near" }, ...far] });
  // Each card's size and sockets in flow units: as React Flow knows them
  // (what the wires are drawn from) and, once the card is laid out, as the
  // page shows them.
  const cards = () =>
    page.evaluate((ids) => {
      const zoom = window.harness.instance().getZoom();
      const place = (rect) => [Math.round(rect.x * 100) / 100, Math.round(rect.y * 100) / 100, rect.width, rect.height];
      return ids.map((id) => {
        const node = document.querySelector(`.react-flow__node[data-id="${id}"]`);
        const internal = window.harness.instance().getInternalNode(id);
        const at = node.getBoundingClientRect();
        const bounds = internal.internals.handleBounds;
        return {
          id,
          sketch: node.querySelector(".card-sketch") !== null,
          laidOut: getComputedStyle(node).display !== "none",
          known: {
            size: [internal.measured.width, internal.measured.height],
            sockets: [...(bounds.target ?? []), ...(bounds.source ?? [])].map((handle) => [handle.id, ...place(handle)]),
          },
          page: {
            size: [at.width / zoom, at.height / zoom].map(Math.round),
            sockets: [...node.querySelectorAll(".node-socket")].map((socket) => {
              const rect = socket.getBoundingClientRect();
              return [socket.dataset.handleid, ...place({ x: (rect.left - at.left) / zoom, y: (rect.top - at.top) / zoom, width: rect.width / zoom, height: rect.height / zoom })];
            }),
          },
        };
      });
    }, kinds.map((kind) => kind.id));

  const sketched = await cards();
  assert.deepEqual(sketched.map((card) => [card.sketch, card.laidOut]), kinds.map(() => [true, false]));
  // Their wires' ends are drawn all the same.
  await setViewport(page, { x: -8900, y: 0, zoom: 1 });
  await page.waitForFunction(() => document.querySelectorAll(".card-sketch").length === 0);
  // The card the view left stays built, hidden while far.
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="near"]').hasAttribute("data-far"));
  assert.equal(await page.locator('.react-flow__node[data-id="near"] .task-title').textContent(), "near");
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const built = await cards();
  for (const [index, card] of built.entries()) {
    const before = sketched[index];
    assert.deepEqual([card.sketch, card.laidOut], [false, true], card.id);
    assert.deepEqual(before.known.size, card.page.size, `${card.id}: React Flow knew the sketch's size as the card's`);
    assert.deepEqual(before.known.sockets, card.page.sockets, `${card.id}: React Flow knew the sketch's sockets where the card has them`);
    assert.deepEqual(card.known, before.known, `${card.id}: measuring the built card changes nothing`);
  }
  assert.equal(await page.locator('.react-flow__node[data-id="wide"] .task-title').textContent(), "wide");
});

test("far io cards and Dots leave the layout, other far cards only hide and keep what is scrolled inside them", async () => {
  const rows = Array.from({ length: 40 }, (_, index) => [`row ${index}`, String(index)]);
  await loadGraph(page, {
    viewport: { x: 0, y: 0, zoom: 1 },
    nodes: [
      { id: "io", x: 40, y: 40, outputs: ["out:int"] },
      { id: "dot", kind: "dot", x: 320, y: 80 },
      { id: "note", kind: "comment", x: 40, y: 260, w: 240, h: 120, note: "a note" },
      { id: "table", kind: "table", x: 400, y: 260, w: 300, h: 200, table: { rows: 40, columns: 2, cells: rows } },
    ],
  });
  await page.locator('.react-flow__node[data-id="table"] .table-grid').evaluate((element) => (element.scrollTop = 300));
  await setViewport(page, { x: -20000, y: 0, zoom: 1 });
  await page.waitForFunction(() => document.querySelectorAll(".react-flow__node[data-far]").length === 4);
  const shown = await page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll(".react-flow__node")].map((node) => [node.dataset.id, [node.getAttribute("data-far"), getComputedStyle(node).display !== "none"]])),
  );
  assert.deepEqual(shown, { io: ["gone", false], dot: ["gone", false], note: ["", true], table: ["", true] });
  await setViewport(page, { x: 0, y: 0, zoom: 1 });
  await page.waitForFunction(() => document.querySelectorAll(".react-flow__node[data-far]").length === 0);
  assert.equal(await page.locator('.react-flow__node[data-id="table"] .table-grid').evaluate((element) => element.scrollTop), 300);
});

test("a card whose sockets change while it is out of the layout is measured again when it comes back", async () => {
  await loadGraph(page, {
    viewport: { x: 0, y: 0, zoom: 1 },
    nodes: [
      { id: "source", x: 40, y: 40, outputs: ["a:int", "b:float", "c:string"] },
      { id: "target", x: 400, y: 40, inputs: ["x:int", "y:float", "z:string"] },
    ],
    wires: [["w1", "source", 0, "target", 0], ["w2", "source", 1, "target", 1], ["w3", "source", 2, "target", 2]],
  });
  // Where React Flow draws each output's wires from, against where its socket is on the page, in flow units.
  const outputs = () =>
    page.evaluate(() => {
      const node = document.querySelector('.react-flow__node[data-id="source"]');
      const at = node.getBoundingClientRect();
      const measured = Object.fromEntries(window.harness.instance().getInternalNode("source").internals.handleBounds.source.map((handle) => [handle.id, Math.round(handle.y)]));
      const shown = Object.fromEntries(
        [...node.querySelectorAll(".node-socket.source")].map((socket) => [socket.dataset.handleid, Math.round(socket.getBoundingClientRect().top - at.top)]),
      );
      return { measured, shown };
    });
  const before = await outputs();
  assert.deepEqual(before.measured, before.shown);
  await setViewport(page, { x: -20000, y: 0, zoom: 1 });
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="source"]').getAttribute("data-far") === "gone");
  // The first output moves to the end while the card is away (as an undo or the inspector would).
  await page.evaluate(() => window.harness.instance().getNode("source").data.reorderPort("outputs", "source-o0", 2));
  await page.waitForFunction(() => window.harness.graph().nodes.find((node) => node.id === "source").data.outputs[2].id === "source-o0");
  await setViewport(page, { x: 0, y: 0, zoom: 1 });
  await page.waitForFunction(() => !document.querySelector('.react-flow__node[data-id="source"]').hasAttribute("data-far"));
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const after = await outputs();
  assert.equal(after.shown["source-o0"], before.shown["source-o2"], "the moved output's socket is in the last row");
  assert.deepEqual(after.measured, after.shown, "the wires are drawn from the sockets where they now are");
});
