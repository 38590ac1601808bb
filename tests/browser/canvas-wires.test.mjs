// Wires found on the rendered canvas: a marquee across wires selects them,
// a Dot dropped onto a wire is spliced in, at several zooms, and also where
// the engine's screen matrix ignores the CSS scale of the flow (as some web
// views do), so positions are derived from the flow's own transform. On a
// large canvas drawn as shapes, a wire over a group's heading takes the
// pointer there, as it does in the page.
import assert from "node:assert/strict";
import { before, test } from "node:test";
import { shapesFrom, wireOverHeading } from "../lib/canvas-specs.mjs";
import { box, centre, graphOf, io, loadGraph, mouseDrag, openCanvas, setViewport, canvasSuite } from "./canvas-lib.mjs";

const env = canvasSuite();
let page;

before(async () => {
  ({ page } = await openCanvas(env));
});

// a.out -> b.in runs straight along y = 67 (heading 46, padding 7, half a row 14) from x 231 to 793.
const twoNodes = { nodes: [io("a", 0, 0), io("b", 800, 0)], wires: [["w", "a", 0, "b", 0]] };
const origin = { x: 100, y: 250 };
const screen = (zoom, x, y) => ({ x: origin.x + x * zoom, y: origin.y + y * zoom });

async function marquee(zoom, from, to) {
  const start = screen(zoom, from.x, from.y);
  const end = screen(zoom, to.x, to.y);
  await page.evaluate(() => window.harness.calls.splice(0));
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(end.x, end.y, { steps: 8 });
  await page.mouse.up();
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return page.evaluate(() => ({
    wires: [...document.querySelectorAll(".react-flow__edge.selected")].map((edge) => edge.dataset.id),
    nodes: [...document.querySelectorAll(".react-flow__node.selected")].map((node) => node.dataset.id),
    wiresByMarquee: window.harness.calls.filter((call) => call.name === "onSelectWires").map((call) => call.args[0]),
  }));
}

/** Makes the engine's screen matrix ignore the CSS scale of HTML ancestors. */
const scaleBlindMatrix = () =>
  page.evaluate(() => {
    const original = SVGGraphicsElement.prototype.getScreenCTM;
    SVGGraphicsElement.prototype.getScreenCTM = function () {
      const m = original.call(this);
      return m && new DOMMatrix([m.a / Math.hypot(m.a, m.b), m.b / Math.hypot(m.a, m.b), m.c, m.d / Math.hypot(m.c, m.d), m.e, m.f]);
    };
  });

test("on a canvas drawn as shapes, a wire over a group's heading takes the click, Control-click, hover and double click there, at 25 %, 20 % and 12 %; the heading takes a click away from it", async () => {
  const { spec, crossing, heading } = wireOverHeading(shapesFrom);
  const seen = [];
  for (const zoom of [0.25, 0.2, 0.12]) {
    const view = { x: Math.round(600 - crossing.x * zoom), y: Math.round(400 - crossing.y * zoom), zoom };
    await loadGraph(page, { ...spec, viewport: view });
    await setViewport(page, view);
    await page.waitForFunction(() => document.querySelector(".react-flow.far-shapes") && !document.querySelector(".react-flow__edge"));
    await page.evaluate(() => window.harness.calls.splice(0));
    const root = await box(page, ".react-flow");
    const client = ({ x, y }) => ({ x: root.x + view.x + x * zoom, y: root.y + view.y + y * zoom });
    const selection = async () => {
      const graph = await graphOf(page);
      return { nodes: graph.nodes.filter((node) => node.selected).map((node) => node.id), wires: graph.edges.filter((wire) => wire.selected).map((wire) => wire.id) };
    };
    const [onWire, onHeading] = [client(crossing), client(heading)];

    await page.mouse.click(onWire.x, onWire.y);
    const alone = await selection();
    await page.mouse.click(onHeading.x, onHeading.y);
    const headingClicked = await selection();
    await page.keyboard.down("Control");
    await page.mouse.click(onWire.x, onWire.y);
    await page.keyboard.up("Control");
    const added = await selection();
    await page.mouse.move(onHeading.x, onHeading.y);
    await page.locator(".wire-tooltip").waitFor({ state: "detached" });
    await page.mouse.move(onWire.x, onWire.y);
    const hovered = await page.locator(".wire-tooltip").waitFor({ timeout: 5000 }).then(() => true, () => false);
    await page.mouse.dblclick(onWire.x, onWire.y);
    const graph = await graphOf(page);
    const ends = graph.edges.map((wire) => `${wire.source}>${wire.target}`);
    seen.push({
      zoom,
      alone,
      onHeading: headingClicked,
      added,
      hovered,
      split: !ends.includes("a>b") && ends.filter((item) => item.startsWith("a>") || item.endsWith(">b")).length === 2,
      inspected: await page.evaluate(() => window.harness.calls.filter((call) => call.name === "onInspect").map((call) => call.args[0])),
    });
  }
  const wire = { nodes: [], wires: ["long"] };
  assert.deepEqual(
    seen,
    [0.25, 0.2, 0.12].map((zoom) => ({ zoom, alone: wire, onHeading: { nodes: ["g"], wires: [] }, added: { nodes: ["g"], wires: ["long"] }, hovered: true, split: true, inspected: [] })),
  );
});

for (const blind of [false, true]) {
  const where = blind ? " (scale-blind screen matrix)" : "";

  test(`a marquee across a wire selects exactly it, one touching a node selects the node${where}`, async () => {
    if (blind) await scaleBlindMatrix();
    for (const zoom of [1, 0.5, 2]) {
      await loadGraph(page, twoNodes);
      await setViewport(page, { ...origin, zoom });
      // Each marquee starts on the empty pane, away from the wire's wide hover band.
      const across = { wires: ["w"], nodes: [], wiresByMarquee: [["w"]] };
      const nothing = { wires: [], nodes: [], wiresByMarquee: [] };
      assert.deepEqual(await marquee(zoom, { x: 420, y: 140 }, { x: 480, y: 40 }), across, `zoom ${zoom}`);
      // Along the wire's straight stretch, one unit below it: found thanks to the 1-pixel growth at zoom 1.
      if (zoom === 1) assert.deepEqual(await marquee(zoom, { x: 420, y: 140 }, { x: 480, y: 68 }), across);
      assert.deepEqual(await marquee(zoom, { x: 420, y: 140 }, { x: 480, y: 67 + 6 / zoom }), nothing, `below, zoom ${zoom}`);
      // Touching a's bottom-right corner (224, 88): the node is selected (React Flow
      // adds its wires, as for any node it selects) and no wire is picked by the marquee.
      const corner = await marquee(zoom, { x: 300, y: 140 }, { x: 223, y: 87 });
      assert.deepEqual([corner.nodes, corner.wiresByMarquee], [["a"], []], `corner, zoom ${zoom}`);
    }
  });

  test(`a marquee in the empty area of a frame selects the wires there${where}`, async () => {
    if (blind) await scaleBlindMatrix();
    await loadGraph(page, {
      nodes: [{ id: "f", frame: true, x: 0, y: 0 }, io("a", 24, 46, { parent: "f" }), io("b", 824, 46, { parent: "f" })],
      wires: [["w", "a", 0, "b", 0]],
    });
    await setViewport(page, { ...origin, zoom: 0.5 });
    // The wire runs at y 46 + 67 = 113 inside the frame, whose body lets presses through.
    assert.deepEqual(await marquee(0.5, { x: 450, y: 150 }, { x: 520, y: 90 }), { wires: ["w"], nodes: [], wiresByMarquee: [["w"]] });
  });

  test(`a wireless Dot released over a wire is spliced into it${where}`, async () => {
    if (blind) await scaleBlindMatrix();
    for (const zoom of [0.5, 1, 2]) {
      await loadGraph(page, { ...twoNodes, nodes: [...twoNodes.nodes, { id: "dot", kind: "dot", x: 400, y: 200 }] });
      await setViewport(page, { ...origin, zoom });
      const dot = centre(await box(page, '.react-flow__node[data-id="dot"] .dot-core'));
      // Move the Dot's centre (412, 212) to 7 screen pixels below the wire at x 512 (the radius is at least 8).
      const dx = 100 * zoom;
      const dy = (67 - 212) * zoom + 7;
      const target = await mouseDrag(page, dot, dx, dy, {
        steps: 10,
        during: () => page.evaluate(() => [...document.querySelectorAll(".react-flow__edge.wire-dot-target")].map((edge) => edge.dataset.id)),
      });
      assert.deepEqual(target, ["w"], `mid-drag, zoom ${zoom}`);
      const graph = await graphOf(page);
      const ends = graph.edges.map((wire) => `${wire.source}>${wire.target}`).sort();
      assert.deepEqual(ends, ["a>dot", "dot>b"], `zoom ${zoom}`);
      assert.equal(await page.locator(".wire-dot-target").count(), 0);
    }
  });

  test(`a Dot released away from wires, or over a node, is only moved${where}`, async () => {
    if (blind) await scaleBlindMatrix();
    await loadGraph(page, { ...twoNodes, nodes: [...twoNodes.nodes, { id: "dot", kind: "dot", x: 400, y: 200 }] });
    await setViewport(page, { ...origin, zoom: 1 });
    const dot = centre(await box(page, '.react-flow__node[data-id="dot"] .dot-core'));
    // 13 pixels below the wire: beyond the radius of 12 at zoom 1.
    await mouseDrag(page, dot, 100, 67 - 212 + 13);
    assert.equal((await graphOf(page)).edges.length, 1);
    // Over node b, whose card covers the wire's end.
    await mouseDrag(page, centre(await box(page, '.react-flow__node[data-id="dot"] .dot-core')), 820 - 512, -13);
    assert.equal((await graphOf(page)).edges.length, 1);
  });
}
