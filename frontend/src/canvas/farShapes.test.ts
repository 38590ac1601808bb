import { describe, expect, it } from "vitest";
import type { ArrowStyle } from "../document";
import { drawShapes, isShapeCanvas, isShapeZoom, scenePixels, shapeNodes, nearestCards, shapeBoxes, shapeOfWire, shapeWires, type ShapeContext, type ShapeWire } from "./farShapes";
import type { SnapLookupNode } from "./snapRecord";
import { controlPoint, type WireEnd } from "./wireCurves";

const node = (id: string, x: number, y: number, extra: Partial<SnapLookupNode> = {}): SnapLookupNode => ({
  id,
  type: "task",
  data: { kind: "io", color: "#6edec4" },
  measured: { width: 100, height: 50 },
  internals: { positionAbsolute: { x, y } },
  ...extra,
});
const lookupOf = (...nodes: SnapLookupNode[]) => new Map(nodes.map((item) => [item.id, item]));

/** A wire as the layer draws it between two ends, in the style given (none unless given). */
function drawnWire(source: WireEnd, target: WireEnd, color: string, extra: { id?: string; arrow?: ArrowStyle; selected?: boolean; dotTarget?: boolean } = {}): ShapeWire {
  const { id = "w", arrow = "none", selected, dotTarget } = extra;
  return shapeOfWire({ id, source: "", target: "", selected, style: { stroke: color }, data: { arrow, dotTarget } }, source, target);
}

/** A drawing context that records each filled or stroked path as its style and rectangles. */
function recorder() {
  const drawn: { op: "fill" | "stroke"; style: string; alpha: number; width: number; rects: number[][]; curves: number; lines: number }[] = [];
  let rects: number[][] = [];
  let curves = 0;
  let lines = 0;
  const record = (op: "fill" | "stroke", style: unknown) =>
    drawn.push({ op, style: String(style), alpha: context.globalAlpha, width: context.lineWidth, rects, curves, lines });
  const context = {
    fillStyle: "",
    strokeStyle: "",
    lineWidth: 1,
    lineCap: "butt",
    lineJoin: "miter",
    globalAlpha: 1,
    setTransform: () => {},
    clearRect: () => {},
    beginPath: () => {
      rects = [];
      curves = 0;
      lines = 0;
    },
    rect: (x: number, y: number, width: number, height: number) => rects.push([x, y, width, height]),
    moveTo: () => {},
    lineTo: () => {
      lines += 1;
    },
    bezierCurveTo: () => {
      curves += 1;
    },
    fill: () => record("fill", context.fillStyle),
    stroke: () => record("stroke", context.strokeStyle),
  };
  return { context: context as unknown as ShapeContext, drawn };
}

describe("cards as shapes", () => {
  it("are drawn below 30 % zoom", () => {
    expect([0.12, 0.29, 0.3, 1].map((zoom) => isShapeZoom(zoom))).toEqual([true, true, false, false]);
  });

  it("are drawn on a canvas once it holds enough nodes, and stay so until it holds clearly fewer", () => {
    const { enter, leave } = shapeNodes;
    expect(leave).toBeLessThan(enter * 0.9);
    // [nodes, whether the canvas was large enough until now, whether it is now]
    for (const [nodes, was, is] of [
      [enter - 1, false, false],
      [enter, false, true],
      [enter - 1, true, true],
      [leave, true, true],
      [leave - 1, true, false],
      [leave, false, false],
      [enter + 1, true, true],
    ] as const) {
      expect(isShapeCanvas(nodes, was), `${nodes} nodes, ${was ? "large" : "small"} until now`).toBe(is);
    }
  });

  it("keep elements for the shown task cards nearest a point, those under it first", () => {
    const lookup = lookupOf(
      node("far", 2000, 0),
      node("under", 0, 0),
      node("near", 150, 0),
      node("frame", 0, 0, { type: "frame", measured: { width: 800, height: 800 } }),
      node("hidden", 10, 10, { hidden: true }),
      node("on top", 20, 10),
    );
    expect(nearestCards(lookup, { x: 30, y: 20 }, 3)).toEqual(["on top", "under", "near"]);
    expect(nearestCards(lookup, { x: 30, y: 20 }, 10)).toEqual(["on top", "under", "near", "far"]);
    expect(nearestCards(lookup, { x: 30, y: 20 }, 0)).toEqual([]);
  });

  it("draw frames, then wires, then cards, one path per colour, leaving out boxes outside the view", () => {
    const lookup = lookupOf(
      node("frame", -50, -50, { type: "frame", data: { color: "#7faaf5" }, measured: { width: 600, height: 400 } }),
      node("a", 0, 0),
      node("b", 300, 0, { data: { kind: "io", color: "#ee8ba4" }, selected: true }),
      node("c", 0, 200),
      node("outside", 5000, 0),
    );
    const { frames, cards } = shapeBoxes(lookup);
    const wire = drawnWire({ x: 100, y: 25, position: "right" }, { x: 300, y: 25, position: "left" }, "#6edec4");
    const { context, drawn } = recorder();
    // The view: 0.25 zoom on a 400 × 300 drawing shows flow units -100…1500 across and -100…1100 down.
    drawShapes(context, { frames, cards, wires: [wire, wire] }, [25, 25, 0.25], { width: 400, height: 300 }, 1);
    expect(drawn.map(({ op, style, rects, curves }) => [op, style, rects.length, curves])).toEqual([
      ["fill", "#7faaf5", 1, 0],
      ["stroke", "#7faaf5", 1, 0],
      ["stroke", "#6edec4", 0, 2],
      ["fill", "#1a202c", 3, 0],
      ["fill", "#6edec4", 2, 0],
      ["stroke", "#6edec4", 2, 0],
      ["fill", "#ee8ba4", 1, 0],
      ["stroke", "#ee8ba4", 1, 0],
      ["stroke", "#83dcc8", 1, 0],
    ]);
    // The frame's fill is faint; a card's band is its heading.
    expect(drawn[0].alpha).toBeLessThan(0.2);
    expect(drawn[4].rects[0]).toEqual([0, 0, 100, 46]);
    expect(drawn[8].rects).toEqual([[300, 0, 100, 50]]);
  });

  it("cover the pixels of their boxes and wire curves, with room for the lines, within the drawing", () => {
    const box = { id: "a", x: 100, y: 40, width: 100, height: 50, color: "#6edec4", selected: false };
    // A wire from 200, 60 to 0, 60 bends out by 25 · √200 / 4 ≈ 88.4 units on either side.
    const wire = drawnWire({ x: 200, y: 60, position: "right" }, { x: 0, y: 60, position: "left" }, "#6edec4");
    // With a head at its end (at 0, 60, pointing right): its arms reach 6.5 units up and down.
    const headed = drawnWire({ x: 200, y: 60, position: "right" }, { x: 0, y: 60, position: "left" }, "#6edec4", { arrow: "forward" });
    const size = { width: 400, height: 300 };
    for (const [name, scene, transform, ratio, expected] of [
      ["a box", { frames: [], cards: [box], wires: [] }, [10, 20, 0.5], 1, { x: 57, y: 37, width: 56, height: 31 }],
      ["at twice the pixels", { frames: [box], cards: [], wires: [] }, [10, 20, 0.5], 2, { x: 114, y: 74, width: 112, height: 62 }],
      ["a wire", { frames: [], cards: [], wires: [wire] }, [10, 20, 0.5], 1, { x: 0, y: 47, width: 158, height: 6 }],
      ["a wire with a head", { frames: [], cards: [], wires: [headed] }, [10, 20, 0.5], 1, { x: 0, y: 43, width: 158, height: 14 }],
      ["cut by the drawing's edge", { frames: [], cards: [box], wires: [] }, [-90, -30, 1], 1, { x: 7, y: 7, width: 106, height: 56 }],
    ] as const) {
      expect(scenePixels(scene as never, transform, size, ratio), name).toEqual(expected);
    }
    expect(scenePixels({ frames: [], cards: [box], wires: [] }, [-500, 0, 1], size, 1)).toBeUndefined();
    expect(scenePixels({ frames: [], cards: [], wires: [] }, [0, 0, 1], size, 1)).toBeUndefined();
  });

  it("draw each wire's lanes and arrow heads as its style places them, and the selected, hovered and Dot-target wires again on top", () => {
    const across = (y: number) => [{ x: 0, y, position: "right" }, { x: 400, y, position: "left" }] as const;
    const none = drawnWire(...across(0), "#6edec4", { id: "none" });
    const both = drawnWire(...across(100), "#6edec4", { id: "both", arrow: "both", selected: true });
    const parallel = drawnWire(...across(200), "#eeb76b", { id: "parallel", arrow: "parallel" });
    const target = drawnWire(...across(300), "#eeb76b", { id: "target", arrow: "forward", dotTarget: true });
    target.emphasis = "target";
    const { context, drawn } = recorder();
    drawShapes(context, { frames: [], cards: [], wires: [none, both, parallel, target] }, [0, 0, 0.5], { width: 400, height: 300 }, 1, "parallel");
    // [colour, curves, lines of heads (three a head: two arms and a shaft), width in screen pixels, alpha]
    const wires = drawn.filter(({ curves }) => curves > 0);
    expect(wires.map(({ style, curves, lines, width, alpha }) => [style, curves, lines, width * 0.5, alpha])).toEqual([
      ["#6edec4", 2, 6, 1, 0.8],
      ["#eeb76b", 3, 9, 1, 0.8],
      ["#6edec4", 1, 6, 2, 1],
      ["#eeb76b", 2, 6, 2, 1],
      ["#eeb76b", 1, 3, 3, 1],
    ]);
    // The parallel wire's lanes lie 5.5 units either side of its line, the one with the head at the input above.
    expect(parallel.lanes.map(({ from, to, start, end }) => [from.y, to.y, start, end])).toEqual([
      [194.5, 194.5, false, true],
      [205.5, 205.5, true, false],
    ]);
    // The head at a Dot stops 5 units short of it.
    expect(target.heads[0].tip).toEqual({ x: 395, y: 300 });
  });

  it("leave out the wires wholly outside the view", () => {
    const wire = (x: number, y: number) => drawnWire({ x, y, position: "right" }, { x: x + 200, y, position: "left" }, "#6edec4");
    const { context, drawn } = recorder();
    // The view shows flow units -100…1500 across and -100…1100 down.
    drawShapes(context, { frames: [], cards: [], wires: [wire(0, 0), wire(1400, 500), wire(2000, 0), wire(-400, 0), wire(0, 1200)] }, [25, 25, 0.25], { width: 400, height: 300 }, 1);
    expect(drawn.filter(({ curves }) => curves > 0).map(({ op, curves }) => [op, curves])).toEqual([["stroke", 2]]);
  });

  it("bend wires out of their sockets as React Flow does, and draw only wires between shown nodes", () => {
    expect(controlPoint({ x: 0, y: 0, position: "right" }, { x: 200, y: 50 })).toEqual({ x: 100, y: 0 });
    expect(controlPoint({ x: 200, y: 50, position: "left" }, { x: 0, y: 0 })).toEqual({ x: 100, y: 50 });
    // Backwards: the curve still leaves to its side.
    expect(controlPoint({ x: 0, y: 0, position: "right" }, { x: -100, y: 0 }).x).toBeCloseTo(62.5);
    const sockets = {
      source: [{ id: "out", type: "source", position: "right", x: 96, y: 20, width: 8, height: 10 }],
      target: [{ id: "in", type: "target", position: "left", x: -4, y: 20, width: 8, height: 10 }],
    };
    const withSockets = (item: SnapLookupNode) => ({ ...item, internals: { ...item.internals, handleBounds: sockets } }) as SnapLookupNode;
    const lookup = lookupOf(withSockets(node("a", 0, 0)), withSockets(node("b", 300, 0)), withSockets(node("gone", 0, 300, { hidden: true })));
    const wires = shapeWires(
      [
        { id: "w1", source: "a", target: "b", sourceHandle: "out", targetHandle: "in", style: { stroke: "#eeb76b" } },
        { id: "w2", source: "a", target: "gone", sourceHandle: "out", targetHandle: "in" },
        { id: "w3", source: "a", target: "b", sourceHandle: "out", targetHandle: "in", hidden: true },
      ],
      lookup,
    );
    expect(wires.map(({ id, color, lanes }) => [id, color, lanes.map(({ from, to }) => [from, to])])).toEqual([
      [
        "w1",
        "#eeb76b",
        [
          [
            { x: 104, y: 25 },
            { x: 296, y: 25 },
          ],
        ],
      ],
    ]);
  });
});
