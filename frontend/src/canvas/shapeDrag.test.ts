import type { NodeChange } from "@xyflow/react";
import { describe, expect, it } from "vitest";
import { finishChanges, holdsAt, noteAlt, selectionWithin, sortChanges, startShapeDrag } from "./shapeDrag";

const at = (x: number, y: number) => ({ x, y });
const move = (id: string, x: number, y: number, dragging?: boolean): NodeChange =>
  ({ id, type: "position", position: at(x, y), dragging }) as NodeChange;
const select = (id: string): NodeChange => ({ id, type: "select", selected: true });
const listed = (changes: NodeChange[]) =>
  changes.map((change) => (change.type === "position" ? [change.id, change.position, change.dragging] : change.type === "select" ? [change.id, change.type] : [change.type]));

describe("a drag while the cards are shapes", () => {
  it("holds its steps back from the document and passes every other change", () => {
    const drag = startShapeDrag(["a", "b"], false, true);
    const first = sortChanges(drag, [move("a", 1, 2, true), move("b", 3, 4, true), select("c"), move("c", 5, 5, true), move("a", 9, 9)], true);
    expect([...first.moves]).toEqual([
      ["a", at(1, 2)],
      ["b", at(3, 4)],
    ]);
    expect(listed(first.pass)).toEqual([
      ["c", "select"],
      ["c", at(5, 5), true],
      ["a", at(9, 9), undefined],
    ]);
    expect(first.handOver).toBe(false);
    const second = sortChanges(drag, [move("a", 6, 7, true)], true);
    expect([...second.moves]).toEqual([["a", at(6, 7)]]);
    expect(second.pass).toEqual([]);
    expect([...drag.held]).toEqual([
      ["a", at(6, 7)],
      ["b", at(3, 4)],
    ]);
  });

  it("hands the held positions over with the drop, once, and passes everything after it", () => {
    const drag = startShapeDrag(["a", "b"], false, true);
    sortChanges(drag, [move("a", 1, 2, true), move("b", 3, 4, true)], true);
    // The drop lists "a" only: "b" goes at its held place, dropped too.
    const drop = sortChanges(drag, [move("a", 5, 6, false)], true);
    expect(drop.moves.size).toBe(0);
    expect(drop.handOver).toBe(true);
    expect(listed(drop.pass)).toEqual([
      ["b", at(3, 4), false],
      ["a", at(5, 6), false],
    ]);
    expect(drag.holding).toBe(false);
    const after = [move("a", 7, 7, true)];
    expect(sortChanges(drag, after, true)).toEqual({ moves: new Map(), pass: after, handOver: false });
    expect(finishChanges(drag)).toEqual([]);
  });

  it("hands the held positions over as an ordinary step when the view leaves shape zoom, and goes on the ordinary way", () => {
    const drag = startShapeDrag(["a"], false, true);
    sortChanges(drag, [move("a", 1, 2, true)], true);
    const left = sortChanges(drag, [], false);
    expect(listed(left.pass)).toEqual([["a", at(1, 2), true]]);
    expect(left.handOver).toBe(true);
    // A step in the same list as the leaving moves the node itself.
    const other = startShapeDrag(["a"], false, true);
    sortChanges(other, [move("a", 1, 2, true)], true);
    expect(listed(sortChanges(other, [move("a", 3, 3, true)], false).pass)).toEqual([["a", at(3, 3), true]]);
    for (const later of [drag, other]) {
      const step = [move("a", 4, 4, true)];
      expect(sortChanges(later, step, true)).toEqual({ moves: new Map(), pass: step, handOver: false });
    }
  });

  it("passes every change of a drag that starts while the cards are cards", () => {
    const drag = startShapeDrag(["a"], false, false);
    const step = [move("a", 1, 2, true)];
    expect(sortChanges(drag, step, true)).toEqual({ moves: new Map(), pass: step, handOver: false });
    expect(finishChanges(drag)).toEqual([]);
  });

  it("owes a drop of the held positions when the drag ends without one", () => {
    const drag = startShapeDrag(["a"], false, true);
    sortChanges(drag, [move("a", 1, 2, true)], true);
    expect(listed(finishChanges(drag))).toEqual([["a", at(1, 2), false]]);
    expect(finishChanges(drag)).toEqual([]);
  });

  it("keeps Alt once any step had it", () => {
    for (const [start, steps, alt] of [
      [false, [false, false], false],
      [true, [false], true],
      [false, [false, true, false], true],
    ] as const) {
      const drag = startShapeDrag(["a"], start, true);
      for (const step of steps) noteAlt(drag, step);
      expect(drag.alt, `${start} ${steps}`).toBe(alt);
    }
  });
});

describe("a drag on a large graph", () => {
  it("holds its steps while the cards are cards as while they are shapes, until the drop", () => {
    const drag = startShapeDrag(["a"], false, false, false, true);
    const step = sortChanges(drag, [move("a", 1, 2, true)], false);
    expect([[...step.moves], step.pass, step.handOver]).toEqual([[["a", at(1, 2)]], [], false]);
    expect([...sortChanges(drag, [move("a", 3, 4, true)], true).moves]).toEqual([["a", at(3, 4)]]);
    const drop = sortChanges(drag, [move("a", 5, 6, false)], false);
    expect([listed(drop.pass), drop.handOver, drag.holding]).toEqual([[["a", at(5, 6), false]], true, false]);
  });

  it("started quietly at shape zoom, hands its steps over when the view leaves it", () => {
    for (const [quiet, holds] of [
      [true, false],
      [false, true],
    ] as const) {
      const drag = startShapeDrag(["a"], false, true, quiet, true);
      sortChanges(drag, [move("a", 1, 2, true)], true);
      expect([holdsAt(drag, true), holdsAt(drag, false)], `quiet ${quiet}`).toEqual([true, holds]);
      expect(sortChanges(drag, [], false).handOver, `quiet ${quiet}`).toBe(!holds);
    }
  });
});

describe("whether a drag's steps go without React Flow's store", () => {
  it("goes quietly only while the cards are shapes", () => {
    expect([startShapeDrag(["a"], false, true, true).quiet, startShapeDrag(["a"], false, false, true).quiet, startShapeDrag(["a"], false, true).quiet]).toEqual([
      true,
      false,
      false,
    ]);
  });

  // "f" holds "m" and the frame "g", which holds "d"; "a" and "b" stand alone.
  const nodes = (selected: string[]) =>
    [
      { id: "a" },
      { id: "b" },
      { id: "f" },
      { id: "m", parentId: "f" },
      { id: "g", parentId: "f" },
      { id: "d", parentId: "g" },
    ].map((node) => ({ ...node, selected: selected.includes(node.id) }));
  it.each([
    { selected: [], dragged: ["a"], within: true },
    { selected: ["a", "b"], dragged: ["a", "b"], within: true },
    { selected: ["a", "b"], dragged: ["a"], within: false },
    { selected: ["f", "m", "d"], dragged: ["f"], within: true },
    { selected: ["g", "d", "a"], dragged: ["g", "a"], within: true },
    { selected: ["m", "d"], dragged: ["g"], within: false },
  ])("selected $selected, dragged $dragged: the selection is within the drag: $within", ({ selected, dragged, within }) => {
    expect(selectionWithin(nodes(selected), new Set(dragged))).toBe(within);
  });
});
