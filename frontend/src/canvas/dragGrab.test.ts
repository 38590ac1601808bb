import type { NodeChange } from "@xyflow/react";
import { describe, expect, it } from "vitest";
import { clientPointOf, followDragStep, pendingDrop, releaseStep, shiftDragChanges, shiftNodes, startGrab } from "./dragGrab";

const at = (x: number, y: number) => ({ x, y });
const move = (id: string, x: number, y: number, dragging: boolean | undefined): NodeChange =>
  ({ id, type: "position", position: at(x, y), dragging }) as NodeChange;
const positions = (changes: NodeChange[] | undefined) =>
  changes?.map((change) => (change.type === "position" ? [change.id, change.position, change.dragging] : change.type));

describe("a drag's grab", () => {
  it("keeps the travel before the drag started, in flow units at the zoom", () => {
    for (const [zoom, lead] of [
      [1, at(90, -30)],
      [2, at(45, -15)],
      [0.5, at(180, -60)],
    ] as const) {
      const grab = startGrab(at(100, 100), at(190, 70), zoom, [{ id: "a", position: at(0, 0) }]);
      expect(grab.lead, `zoom ${zoom}`).toEqual(lead);
    }
    expect(startGrab(undefined, at(190, 70), 1, []).lead).toEqual(at(0, 0));
  });

  it("shifts the dragged nodes' drag changes by it and leaves every other change alone", () => {
    const grab = startGrab(at(0, 0), at(10, 20), 1, [{ id: "a", position: at(0, 0) }]);
    const select = { id: "a", type: "select", selected: true } as NodeChange;
    const changes = [move("a", 5, 5, true), move("b", 5, 5, true), move("a", 5, 5, undefined), select];
    expect(positions(shiftDragChanges(grab, changes))).toEqual([
      ["a", at(15, 25), true],
      ["b", at(5, 5), true],
      ["a", at(5, 5), undefined],
      "select",
    ]);
    expect([grab.stepped, grab.dropped]).toEqual([true, false]);
    expect(positions(shiftDragChanges(grab, [move("a", 7, 7, false)]))).toEqual([["a", at(17, 27), false]]);
    expect(grab.dropped).toBe(true);
  });

  it("hands out the same list when there is nothing to shift", () => {
    const grab = startGrab(at(4, 4), at(4, 4), 1, [{ id: "a", position: at(0, 0) }]);
    const changes = [move("a", 5, 5, true)];
    expect(shiftDragChanges(grab, changes)).toBe(changes);
    const nodes = [{ id: "a", position: at(1, 1) }];
    expect(shiftNodes(grab, nodes)).toBe(nodes);
  });

  it("shows the nodes where the pointer was released and owes a drop when React Flow gave none", () => {
    // A press, one long move that started the drag and the release there:
    // React Flow showed no step and gives no drop.
    const grab = startGrab(at(100, 100), at(700, 450), 1, [
      { id: "a", position: at(10, 10) },
      { id: "b", position: at(300, 10) },
    ]);
    expect(positions(releaseStep(grab, at(700, 450), 1))).toEqual([
      ["a", at(10, 10), true],
      ["b", at(300, 10), true],
    ]);
    expect(positions(pendingDrop(grab))).toEqual([
      ["a", at(10, 10), false],
      ["b", at(300, 10), false],
    ]);
    expect(positions(shiftDragChanges(grab, pendingDrop(grab)!))).toEqual([
      ["a", at(610, 360), false],
      ["b", at(900, 360), false],
    ]);
  });

  it("takes a release away from the last applied move into the lead", () => {
    const grab = startGrab(at(100, 100), at(104, 100), 2, [{ id: "a", position: at(0, 0) }]);
    shiftDragChanges(grab, [move("a", 30, 0, true)]);
    followDragStep(grab, at(160, 100), [{ id: "a", position: at(30, 0) }]);
    expect(positions(releaseStep(grab, at(200, 140), 2))).toEqual([["a", at(30, 0), true]]);
    expect(grab.lead).toEqual(at(22, 20));
    // React Flow's own drop, from its last position, lands there too.
    expect(positions(shiftDragChanges(grab, [move("a", 30, 0, false)]))).toEqual([["a", at(52, 20), false]]);
    expect(pendingDrop(grab)).toBeUndefined();
  });

  it("does nothing at a release where the nodes are already shown", () => {
    const grab = startGrab(at(100, 100), at(104, 100), 1, [{ id: "a", position: at(0, 0) }]);
    shiftDragChanges(grab, [move("a", 60, 0, true)]);
    followDragStep(grab, at(160, 100), [{ id: "a", position: at(56, 0) }]);
    expect(releaseStep(grab, at(160, 100), 1)).toBeUndefined();
    const still = startGrab(at(100, 100), at(100, 100), 1, [{ id: "a", position: at(0, 0) }]);
    expect([releaseStep(still, at(100, 100), 1), pendingDrop(still)]).toEqual([undefined, undefined]);
  });

  it("reads the client point of mouse and touch events", () => {
    expect(clientPointOf({ clientX: 3, clientY: 4 })).toEqual(at(3, 4));
    const touch = { touches: [], changedTouches: [{ clientX: 7, clientY: 8 }] } as unknown as TouchEvent;
    expect(clientPointOf(touch)).toEqual(at(7, 8));
  });
});
