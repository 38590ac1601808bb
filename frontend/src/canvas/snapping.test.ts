import { describe, expect, it } from "vitest";
import { bestSnap, nearestReferences, snapDraggedRect, spacingGuides, type SnapRect } from "./snapping";

const r = (x: number, y: number, width = 100, height = 50): SnapRect => ({ x, y, width, height });

describe("snapDraggedRect", () => {
  // One reference whose left edge is `d` units left of the dragged left edge;
  // the dragged rectangle is wide enough that no other edge or centre is near.
  const pull = (d: number, zoom: number) =>
    snapDraggedRect(r(d, 100, 300, 50), [r(0, 0, 37, 40)], zoom, true).offset.x;

  it.each([
    [3, 1, -3],
    [6, 1, -6],
    [7, 1, 0],
    [12, 0.5, -12],
    [13, 0.5, 0],
  ])("a left edge %d units away at zoom %d pulls by %d", (d, zoom, expected) => {
    expect(pull(d, zoom)).toBe(expected);
  });

  it("considers references up to 180 screen pixels away", () => {
    expect(nearestReferences(r(0, 0), [r(0, 230)], 180)).toHaveLength(1);
    expect(nearestReferences(r(0, 0), [r(0, 231)], 180)).toHaveLength(0);
    expect(nearestReferences(r(0, 0), [r(0, 410)], 360)).toHaveLength(1);
  });

  it("keeps the six nearest references, stable among equal distances", () => {
    const refs = [r(0, 500), r(0, 60), r(0, 60, 10), r(0, 70), r(0, 80), r(0, 90), r(0, 100), r(0, 110)];
    const near = nearestReferences(r(0, 0), refs, 1000);
    expect(near).toEqual([refs[1], refs[2], refs[3], refs[4], refs[5], refs[6]]);
  });

  it("prefers the centre of a same-size task reference offset by 3 units", () => {
    const result = snapDraggedRect(r(3, 200), [r(0, 0)], 1, true);
    expect(result.offset).toEqual({ x: -3, y: 0 });
    expect(result.alignment).toEqual([{ axis: "y", at: 50, from: 0, to: 250, anchor: "center" }]);
  });

  it("never aligns centres of a dragged frame", () => {
    const result = snapDraggedRect(r(3, 200), [r(0, 0)], 1, false);
    expect(result.alignment[0].anchor).toBe("edge");
    expect(result.alignment[0].at).toBe(0);
  });

  it("moves the start edge when both edges are equally far", () => {
    // The reference edge at 50 sits 5 right of the left edge (45) and 5 left of the right edge (55).
    const snap = bestSnap(r(45, 200, 10, 10), [r(50, 0, 400, 10)], "x", 6, false);
    expect(snap).toMatchObject({ at: 50, offset: 5, anchor: "edge" });
  });

  it("takes the reference nearer on the cross axis when offsets tie", () => {
    const far = r(2, 400, 50, 50);
    const near = r(2, 100, 50, 50);
    const snap = bestSnap(r(0, 0, 20, 20), [far, near], "x", 6, false);
    expect(snap).toMatchObject({ at: 2, offset: 2, crossGap: 80 });
  });

  it("draws horizontal spacing guides between equal gaps within one pixel", () => {
    const left = r(0, 0, 100, 50);
    const right = (gapRight: number) => r(240 + gapRight, 10, 100, 50);
    const dragged = r(140, 5, 100, 50);
    expect(spacingGuides(dragged, [left, right(40.5)], "x", 1)).toEqual([
      { axis: "x", from: 100, to: 140, fromEdge: 50, toEdge: 55 },
      { axis: "x", from: 240, to: 280.5, fromEdge: 55, toEdge: 60 },
    ]);
    expect(spacingGuides(dragged, [left, right(42)], "x", 1)).toEqual([]);
    expect(spacingGuides(dragged, [r(40, 0, 100, 50), right(40)], "x", 1)).toEqual([]);
  });

  it("never moves the node for spacing alone", () => {
    const result = snapDraggedRect(r(140, 300, 100, 50), [r(0, 290, 100, 50), r(280, 310, 100, 50)], 1, true);
    expect(result.spacing).toHaveLength(2);
    expect(result.offset.x).toBe(0);
  });
});
