import { describe, expect, it } from "vitest";
import { drawMinimap, minimapGrid } from "./minimapDrawing";

const size = { width: 166, height: 106 };
const box = (x: number, y: number, width: number, height: number, fill = "#6edec4", stroke = fill) => ({ x, y, width, height, fill, stroke });

describe("the minimap drawing", () => {
  it("fits the nodes and the view into the minimap as React Flow's minimap does", () => {
    // Nodes and view span 0..1660 across and 0..500 down: 10 flow units per pixel across.
    const drawing = drawMinimap([box(0, 0, 224, 150), box(1436, 350, 224, 150)], { x: 100, y: 100, width: 800, height: 300 }, size);
    expect(drawing.scale).toBe(10);
    // Centred on the height (1060 tall for 500), with a margin of 5 pixels (50 units) all round.
    expect(drawing.viewBox).toBe("-50 -330 1760 1160");
    expect(drawing.mask).toBe("M-100,-380h1860v1260h-1860z M100,100h800v300h-800z");
  });

  it("without nodes shows the view alone", () => {
    const drawing = drawMinimap([], { x: 0, y: 0, width: 1660, height: 1060 }, size);
    expect(drawing.scale).toBe(10);
    expect(drawing.layers).toEqual([]);
  });

  it("draws one path per fill and outline, in the order of each one's first node, skipping empty boxes", () => {
    const frame = box(0, 0, 600, 400, "color-mix(in srgb, #7faaf5 22%, #17232b)", "color-mix(in srgb, #7faaf5 55%, #17232b)");
    const drawing = drawMinimap([frame, box(24, 46, 224, 150), box(300, 46, 224, 150, "#ee8ba4"), box(24, 250, 224, 150), box(900, 0, 0, 0, "#9ba9bf")], { x: 0, y: 0, width: 100, height: 100 }, size);
    expect(drawing.layers.map((layer) => [layer.fill, layer.stroke])).toEqual([
      [frame.fill, frame.stroke],
      ["#6edec4", "#6edec4"],
      ["#ee8ba4", "#ee8ba4"],
    ]);
    // The empty box still widens the drawing (as in React Flow's minimap), but draws nothing.
    expect(drawing.scale).toBeCloseTo(900 / 166);
    expect(drawing.layers[1].d.match(/M/g)).toHaveLength(2);
  });

  it("puts the boxes' edges on a grid under half a minimap pixel, so small moves and growth change nothing", () => {
    const view = { x: 0, y: 0, width: 1000, height: 600 };
    // 8,300 units across: 50 units per pixel, a grid of 16 units.
    const at = (x: number, height = 150) => drawMinimap([box(0, 0, 224, 150), box(x, 300, 224, height), box(8076, 0, 224, 150)], view, size);
    expect(minimapGrid(at(1000).scale)).toBe(16);
    expect(at(1000).layers[0].d).toContain("M1008,304h224v144h-224z");
    expect(at(1010).layers).toEqual(at(1000).layers);
    expect(at(1000, 155).layers).toEqual(at(1000).layers);
    expect(at(1020).layers[0].d).toContain("M1024,304h224v144h-224z");
    // A box thinner than the grid keeps one step of it.
    expect(drawMinimap([box(0, 0, 8300, 4), box(0, 100, 3, 3)], view, size).layers[0].d).toBe("M0,0h8304v16h-8304zM0,96h16v16h-16z");
  });

  it("hands back the previous drawing's paths where they come out the same", () => {
    const view = { x: 0, y: 0, width: 1000, height: 600 };
    const frame = box(0, 0, 600, 400, "#223344", "#556677");
    const dragged = box(1000, 300, 224, 150);
    const still = [frame, box(8076, 0, 224, 150), box(24, 46, 224, 150, "#ee8ba4")];
    const first = drawMinimap([...still, dragged], view, size);
    // The frame and the pink node are the same boxes; the dragged node is a new box that moved under the grid.
    const second = drawMinimap([...still, box(1004, 302, 224, 150)], view, size, first);
    second.layers.forEach((layer, index) => expect(layer).toBe(first.layers[index]));
    // Moved far enough to show: only its own path is new.
    const third = drawMinimap([...still, box(1100, 300, 224, 150)], view, size, second);
    expect(third.layers[0]).toBe(first.layers[0]);
    expect(third.layers[2]).toBe(first.layers[2]);
    expect(third.layers[1]).not.toBe(first.layers[1]);
    expect(third.layers[1].d).toContain("M1104,304h224v144h-224z");
    expect(third).toEqual(drawMinimap([...still, box(1100, 300, 224, 150)], view, size));
  });

  it("drawn again from the previous drawing with a few boxes changed, comes out as a drawing from scratch", () => {
    const view = { x: 0, y: 0, width: 2000, height: 1200 };
    const colours = ["#6edec4", "#ee8ba4", "#9ba9bf"];
    // 600 boxes in three colours: several paths per colour.
    let boxes = Array.from({ length: 600 }, (_, index) => box((index % 30) * 260, Math.floor(index / 30) * 180, 224, 150, colours[index % 3]));
    let drawing = drawMinimap(boxes, view, size);
    expect(drawing.layers.length).toBeGreaterThan(3);
    // Nothing changed: every path is handed back.
    expect(drawMinimap([...boxes], view, size, drawing).layers).toEqual(drawing.layers);
    drawMinimap([...boxes], view, size, drawing).layers.forEach((layer, index) => expect(layer).toBe(drawing.layers[index]));
    const changes: Array<(list: typeof boxes) => void> = [
      // Moves inside the drawing, one box and then three in different paths.
      (list) => (list[7] = { ...list[7], x: list[7].x + 500, y: list[7].y + 40 }),
      (list) => [3, 250, 599].forEach((index) => (list[index] = { ...list[index], x: list[index].x - 90 })),
      // A box grows the drawing (another grid) and shrinks it back.
      (list) => (list[10] = { ...list[10], x: 40000 }),
      (list) => (list[10] = { ...list[10], x: 2600 }),
      // Emptied and filled again, recoloured.
      (list) => (list[42] = { ...list[42], width: 0 }),
      (list) => (list[42] = { ...list[42], width: 224 }),
      (list) => (list[43] = { ...list[43], fill: "#ffcc00", stroke: "#ffcc00" }),
      // Removed and added.
      (list) => list.splice(100, 1),
      (list) => list.push(box(1000, 1000, 224, 150)),
    ];
    for (const change of changes) {
      boxes = [...boxes];
      change(boxes);
      const next = drawMinimap(boxes, view, size, drawing);
      expect(next).toEqual(drawMinimap(boxes, view, size));
      drawing = next;
    }
  });

  it.each([
    [100, 32],
    [64, 32],
    [1, 0.5],
    [0, 0],
    [Number.NaN, 0],
  ])("the grid for %s units per pixel is %s", (scale, grid) => {
    expect(minimapGrid(scale)).toBe(grid);
  });
});
