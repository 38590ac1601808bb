// Wires found on the canvas inside the desktop web view, with real pointer
// input in the window: a marquee across a wire selects exactly it, a click
// on a wire's stroke selects it and a Dot dropped onto a wire is spliced in,
// at zoom 0.5, 1 and 2, and on a large canvas at 25 %, whose wires are drawn
// as shapes. The web view's screen matrix of SVG elements may
// leave out the CSS scale of React Flow's viewport, so the canvas places
// wires through the viewport transform; the first test checks that against
// the layout and reports where the screen matrix would put them. Zoomed out
// down to 12 %, where a wire's drawn stroke is narrower than a pixel, its
// hover band still takes clicks, the hover and a double click at its middle
// (between the lanes of a two-lane wire), and a wire drawn as a shape over a
// group's heading takes them from the heading.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";

import { gridWireMiddle, io, shapesFrom, wiredGrid, wireOverHeading } from "../lib/canvas-specs.mjs";
import { CanvasHarness } from "./canvas-harness-window.mjs";
import { ARTIFACTS, waitFor, xdotool } from "./lib.mjs";

const run = promisify(execFile);
const ZOOMS = [0.5, 1, 2];

// w runs straight along flow y 67 from a.out (x 231) to b.in (x 793); v curves
// from c down to d; the wireless Dot's centre is at (412, 212).
const GRAPH = {
  nodes: [io("a", 0, 0), io("b", 800, 0), io("c", 0, 230), io("d", 560, 330), { id: "dot", kind: "dot", x: 400, y: 200 }],
  wires: [
    ["w", "a", 0, "b", 0],
    ["v", "c", 0, "d", 0],
  ],
};
const WIRE_Y = 67;

/** The grid of `count` wired cards (see wiredGrid) with a wireless Dot between rows 2 and 3. */
function gridWithDot(count) {
  const { nodes, wires } = wiredGrid(count);
  return { nodes: [...nodes, { id: "dot", kind: "dot", x: 1300, y: 600 }], wires };
}

/** The view at each zoom: flow point (512, 200) in the middle of the 1440 × 900 window. */
const viewAt = (zoom) => ({ x: 720 - 512 * zoom, y: 450 - 200 * zoom, zoom });

let harness;
let window;

const step = (probe, args) => harness.step(probe, args);
const moveTo = (point) => harness.moveTo(point);

async function press() {
  await xdotool("mousedown", "1");
}

async function release() {
  await xdotool("mouseup", "1");
  return harness.released();
}

/** The first 5 pixels of a drag towards `delta`, past React Flow's drag threshold of 3 pixels. */
function leadOf(delta) {
  const length = Math.hypot(delta.x, delta.y);
  return { x: Math.round((5 * delta.x) / length), y: Math.round((5 * delta.y) / length) };
}

/**
 * A press at `from`, a drag through a few points to `to` and a release;
 * `during` runs before the release. The pointer first travels `lead`, past
 * the drag threshold; a dragged node follows the pointer from the press on.
 */
async function drag(from, to, { lead = leadOf({ x: to.x - from.x, y: to.y - from.y }), during } = {}) {
  await moveTo(from);
  await press();
  const start = { x: from.x + lead.x, y: from.y + lead.y };
  await moveTo(start);
  for (const part of [0.5, 1]) await moveTo({ x: start.x + (to.x - start.x) * part, y: start.y + (to.y - start.y) * part });
  const seen = during ? await during() : undefined;
  await release();
  return seen;
}

async function click(point) {
  await moveTo(point);
  await press();
  await release();
}

async function showGraph(zoom) {
  await step("load", { spec: { ...GRAPH, viewport: viewAt(zoom) } });
  await step("clear-calls");
}

/** Where the canvas draws a wire at the fractions of its length, in client pixels. */
async function wirePoints(wire, at) {
  return (await step("geometry", { wire, at })).points.map((point) => point.byTransform);
}

async function shot(name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  await run("import", ["-window", window, join(ARTIFACTS, `${name}.png`)]);
}

const near = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

describe("canvas geometry in the desktop web view", () => {
  before(async () => {
    harness = new CanvasHarness("canvas-geometry");
    await harness.open();
    window = harness.window;
    await moveTo({ x: 700, y: 500 });
  });

  after(async () => {
    await harness?.close();
  });

  test("the canvas places wires through the viewport transform, where the layout engine draws them", async (t) => {
    for (const zoom of ZOOMS) {
      await showGraph(zoom);
      const geometry = await step("geometry", { wire: "w" });
      const { matrix, points, sampled, sockets, pathBox } = geometry;
      t.diagnostic(
        `zoom ${zoom}: screen matrix a ${matrix.a} d ${matrix.d} e ${matrix.e} f ${matrix.f}; ` +
          `transform ${geometry.layerTransform}; wire start by matrix ${JSON.stringify(points[0].byMatrix)}, by transform ${JSON.stringify(points[0].byTransform)}`,
      );
      // The engine's own layout: the path's client box and the output socket where the wire starts.
      const [start, , end] = points.map((point) => point.byTransform);
      near(start.x, pathBox.left, 0.5, `zoom ${zoom}, path box left`);
      near(end.x, pathBox.right, 0.5, `zoom ${zoom}, path box right`);
      near(start.y, pathBox.top, 0.5, `zoom ${zoom}, path box top`);
      near(start.x, sockets.source.right, 1, `zoom ${zoom}, output socket`);
      near(start.y, (sockets.source.top + sockets.source.bottom) / 2, 1, `zoom ${zoom}, output socket`);
      near(end.x, sockets.target.left, 1, `zoom ${zoom}, input socket`);
      // The canvas's own walk along the wire starts and ends there too.
      for (const [actual, expected, what] of [
        [sampled.first, start, "first sample"],
        [sampled.last, end, "last sample"],
      ]) {
        near(actual.x, expected.x, 0.01, `zoom ${zoom}, ${what} x`);
        near(actual.y, expected.y, 0.01, `zoom ${zoom}, ${what} y`);
      }
    }
  });

  test("a marquee across a wire selects exactly that wire; one that stops short selects nothing", async () => {
    for (const zoom of ZOOMS) {
      await showGraph(zoom);
      // Starting on the empty pane below w, away from its hover band; v is far below.
      const [x1, x2] = [420, 480].map((x) => viewAt(zoom).x + x * zoom);
      const wireY = viewAt(zoom).y + WIRE_Y * zoom;
      const startY = viewAt(zoom).y + 140 * zoom;
      await drag({ x: x1, y: startY }, { x: x2, y: wireY - 20 * zoom });
      let state = await step("state");
      assert.deepEqual(
        [state.selectedWires, state.selectedNodes, state.wiresByMarquee],
        [["w"], [], [["w"]]],
        `across, zoom ${zoom}`,
      );
      if (zoom === 1) await shot("webkit-canvas-marquee");
      await step("clear-calls");
      await drag({ x: x1, y: startY }, { x: x2, y: Math.ceil(wireY + 4) });
      state = await step("state");
      assert.deepEqual([state.selectedWires, state.wiresByMarquee], [[], []], `short of the wire, zoom ${zoom}`);
    }
  });

  test("a click on a wire's stroke selects that wire; a click beside its hover band selects nothing", async () => {
    for (const zoom of ZOOMS) {
      await showGraph(zoom);
      // The middle of the curved wire v, and a point on w.
      const [middle] = await wirePoints("v", [0.5]);
      await click(middle);
      let state = await step("state");
      assert.deepEqual([state.selectedWires, state.selectedNodes], [["v"], []], `v, zoom ${zoom}`);
      const [onW] = await wirePoints("w", [0.6]);
      await click(onW);
      state = await step("state");
      assert.deepEqual([state.selectedWires, state.selectedNodes], [["w"], []], `w, zoom ${zoom}`);
      // The hover band is 23 flow units wide around the stroke.
      await click({ x: onW.x, y: onW.y + 11.5 * zoom + 4 });
      state = await step("state");
      assert.deepEqual([state.selectedWires, state.selectedNodes], [[], []], `beside w, zoom ${zoom}`);
    }
  });

  test("a Dot dropped onto a wire is spliced into it; one dropped beyond its reach is only moved", async () => {
    for (const zoom of ZOOMS) {
      // The reach around the Dot's centre, in screen pixels.
      const radius = Math.max(8, 9 * zoom + 3);
      for (const [gap, spliced] of [
        [7, true],
        [radius + 3, false],
      ]) {
        await showGraph(zoom);
        const core = await step("box", { selector: '.react-flow__node[data-id="dot"] .dot-core' });
        const centre = { x: Math.round((core.left + core.right) / 2), y: Math.round((core.top + core.bottom) / 2) };
        const exact = { x: (core.left + core.right) / 2, y: (core.top + core.bottom) / 2 };
        const wireY = viewAt(zoom).y + WIRE_Y * zoom;
        // The Dot follows the pointer from the press: its centre ends `gap` pixels below w at flow x 512.
        const shift = { x: Math.round(100 * zoom), y: Math.round(wireY + gap - exact.y) };
        const lead = leadOf(shift);
        const to = { x: centre.x + shift.x, y: centre.y + shift.y };
        const targets = await drag(centre, to, {
          lead,
          during: async () => {
            if (spliced) await shot(`webkit-canvas-dot-zoom-${zoom}`);
            return (await step("state")).dotTargets;
          },
        });
        const state = await step("state");
        const what = `${gap} pixels from the wire, zoom ${zoom}`;
        assert.deepEqual(targets, spliced ? ["w"] : [], `mid-drag, ${what}`);
        assert.deepEqual(state.wires, spliced ? ["a>dot", "c>d", "dot>b"] : ["a>b", "c>d"], what);
        assert.deepEqual(state.dotTargets, [], `after the drop, ${what}`);
        const moved = await step("box", { selector: '.react-flow__node[data-id="dot"] .dot-core' });
        near((moved.top + moved.bottom) / 2, exact.y + shift.y, 0.01, `the Dot's centre after the drop, ${what}`);
      }
    }
  });
  test("on a large canvas at 25 %, drawn as shapes, a click selects a drawn wire, a marquee across it alone selects it, and a Dot dropped on its middle is spliced into it", async () => {
    const view = { x: 40, y: 40, zoom: 0.25 };
    await step("load", { spec: { ...gridWithDot(shapesFrom), viewport: view } });
    await step("clear-calls");
    assert.ok(await step("box", { selector: ".react-flow.far-shapes" }), "the cards and wires are drawn as shapes");
    // The cards become shapes at once, and the wires' elements go at the canvas's next render.
    await waitFor(async () => (await step("box", { selector: ".react-flow__edge" })) === null, { what: "the page to hold no wire element" });
    const root = await step("box", { selector: ".react-flow" });
    const client = (x, y) => ({ x: root.left + view.x + x * view.zoom, y: root.top + view.y + y * view.zoom });
    /**
     * The middle of the drawn wire from card n<index> to its right
     * neighbour: halfway between the sockets it joins, which the cards have
     * once the pointer rests on the first of them.
     */
    const middleOf = async (index) => {
      await moveTo(client((index % 20) * 320 + 112, Math.floor(index / 20) * 220 + 20));
      const out = await step("box", { selector: `.react-flow__node[data-id="n${index}"] .react-flow__handle.source` });
      const into = await step("box", { selector: `.react-flow__node[data-id="n${index + 1}"] .react-flow__handle.target` });
      return { x: Math.round((out.right + into.left) / 2), y: Math.round((out.top + out.bottom) / 2) };
    };

    const w43 = await middleOf(42);
    await click(w43);
    let state = await step("state");
    assert.deepEqual(state.graphSelection, { nodes: [], wires: ["w43"] }, "a click on w43");
    await step("clear-calls");

    const w45 = await middleOf(44);
    await drag({ x: w45.x - 6, y: w45.y - 8 }, { x: w45.x + 6, y: w45.y + 8 });
    state = await step("state");
    assert.deepEqual([state.graphSelection, state.wiresByMarquee], [{ nodes: [], wires: ["w45"] }, [["w45"]]], "a marquee across w45");

    const w47 = await middleOf(46);
    await moveTo(client(1312, 612));
    const core = await step("box", { selector: '.react-flow__node[data-id="dot"] .dot-core' });
    const centre = { x: Math.round((core.left + core.right) / 2), y: Math.round((core.top + core.bottom) / 2) };
    await drag(centre, w47);
    state = await step("state");
    const atDot = state.wires.filter((ends) => ends.includes("dot"));
    assert.deepEqual([atDot, state.wires.includes("n46>n47")], [["dot>n47", "n46>dot"], false], "the Dot dropped on w47");
    assert.ok(await step("box", { selector: ".react-flow.far-shapes" }), "still drawn as shapes");
    await shot("webkit-canvas-far-wires");
  });

  test("zoomed out, a wire in the page takes a click, Control- and Shift-clicks, the hover and a double click at its middle; a two-lane wire between its lanes", async () => {
    const cases = [
      ...[0.12, 0.14, 0.16, 0.19, 0.2, 0.22, 0.26, 0.3, 0.4].map((zoom) => ({ nodes: 40, zoom })),
      ...[0.14, 0.2, 0.26].map((zoom) => ({ nodes: 600, zoom })),
      { nodes: 40, zoom: 0.5, arrow: "parallel" },
    ];
    const missed = [];
    for (const { nodes, zoom, arrow } of cases) {
      const view = { x: 40, y: 140, zoom };
      await step("load", { spec: { ...wiredGrid(nodes, arrow), viewport: view } });
      const root = await step("box", { selector: ".react-flow" });
      const client = ({ x, y }) => ({ x: root.left + view.x + x * zoom, y: root.top + view.y + y * zoom });
      const middle = (index) => client(gridWireMiddle(index));
      const what = `${nodes} nodes at zoom ${zoom}${arrow ? `, ${arrow} wires` : ""}`;
      const expect = (gesture, actual, expected) => {
        if (JSON.stringify(actual) !== JSON.stringify(expected)) missed.push(`${what}: ${gesture} gave ${JSON.stringify(actual)}`);
      };
      const selected = async () => (await step("state")).selectedWires;
      const tooltip = () => step("box", { selector: ".wire-tooltip" });

      await harness.click(middle(1));
      expect("a click on w1", await selected(), ["w1"]);
      await harness.click(middle(5), { keys: ["ctrl"] });
      expect("a Control-click on w5", await selected(), ["w1", "w5"]);
      await harness.click(middle(1), { keys: ["shift"] });
      expect("a Shift-click on w1", await selected(), ["w5"]);
      // From the bare pane below w21, clear of its hover band, onto its middle.
      await moveTo(client({ x: 272, y: 220 + 160 }));
      await waitFor(async () => (await tooltip()) === null, { what: "no hover card" });
      await moveTo(middle(21));
      const card = await waitFor(tooltip, { timeout: 5000, what: "the hover card" }).catch(() => null);
      expect("the hover over w21", card !== null, true);
      if (nodes === 40 && zoom === 0.19) await shot("webkit-canvas-wire-hover-zoomed-out");
      await harness.click(middle(25), { count: 2 });
      const wires = (await step("state")).wires;
      const split = !wires.includes("n24>n25") && wires.some((ends) => ends.startsWith("n24>")) && wires.some((ends) => ends.endsWith(">n25"));
      expect("a double click on w25 (a Dot put into it)", split, true);
    }
    assert.deepEqual(missed, []);
  });

  test("on a large canvas drawn as shapes, a wire over a group's heading takes the click, Control-click, hover and double click there, at 25 %, 20 % and 12 %; the heading takes a click away from it", async () => {
    const { spec, crossing, heading } = wireOverHeading(shapesFrom);
    const seen = [];
    for (const zoom of [0.25, 0.2, 0.12]) {
      const view = { x: Math.round(600 - crossing.x * zoom), y: Math.round(400 - crossing.y * zoom), zoom };
      await step("load", { spec: { ...spec, viewport: view } });
      await step("clear-calls");
      await waitFor(async () => (await step("box", { selector: ".react-flow__edge" })) === null, { what: "the wires drawn as shapes" });
      const root = await step("box", { selector: ".react-flow" });
      const client = ({ x, y }) => ({ x: root.left + view.x + x * zoom, y: root.top + view.y + y * zoom });
      const selection = async () => (await step("state")).graphSelection;
      const tooltip = () => step("box", { selector: ".wire-tooltip" });

      // No two clicks in a row fall on the same spot, where they would make a double click.
      await harness.click(client(crossing));
      const alone = await selection();
      await harness.click(client(heading));
      const onHeading = await selection();
      await harness.click(client(crossing), { keys: ["ctrl"] });
      const added = await selection();
      await moveTo(client(heading));
      await waitFor(async () => (await tooltip()) === null, { what: "no hover card" });
      await moveTo(client(crossing));
      const card = await waitFor(tooltip, { timeout: 5000, what: "the hover card" }).catch(() => null);
      if (zoom === 0.2) await shot("webkit-canvas-far-wire-over-heading");
      await harness.click(client(heading));
      await harness.click(client(crossing), { count: 2 });
      const state = await step("state");
      seen.push({
        zoom,
        onHeading,
        added,
        alone,
        hovered: card !== null,
        split: state.wires.filter((ends) => ends.startsWith("a>") || ends.endsWith(">b")).length === 2 && !state.wires.includes("a>b"),
        inspected: state.inspected,
      });
      assert.ok(await step("box", { selector: ".react-flow.far-shapes" }), `still drawn as shapes at zoom ${zoom}`);
    }
    const group = { nodes: ["g"], wires: [] };
    const both = { nodes: ["g"], wires: ["long"] };
    const wire = { nodes: [], wires: ["long"] };
    assert.deepEqual(
      seen,
      [0.25, 0.2, 0.12].map((zoom) => ({ zoom, onHeading: group, added: both, alone: wire, hovered: true, split: true, inspected: [] })),
    );
  });
});
