import { describe, expect, it } from "vitest";
import { createShapeScenes } from "./shapeScene";
import type { SnapLookupNode } from "./snapRecord";

const sockets = {
  source: [{ id: "out", type: "source", position: "right", x: 96, y: 20, width: 8, height: 10 }],
  target: [{ id: "in", type: "target", position: "left", x: -4, y: 20, width: 8, height: 10 }],
};
const node = (id: string, x: number, y: number, extra: Partial<SnapLookupNode> = {}): SnapLookupNode =>
  ({
    id,
    type: "task",
    data: { kind: "io", color: "#6edec4" },
    measured: { width: 100, height: 50 },
    internals: { positionAbsolute: { x, y }, handleBounds: sockets },
    ...extra,
  }) as SnapLookupNode;
const lookupOf = (...nodes: SnapLookupNode[]) => new Map(nodes.map((item) => [item.id, item]));
const wire = (id: string, source: string, target: string) => ({ id, source, target, sourceHandle: "out", targetHandle: "in" });

const frame = node("frame", -50, -50, { type: "frame", measured: { width: 700, height: 300 } });
const a = node("a", 0, 0);
const b = node("b", 300, 0);
const c = node("c", 0, 200);
const wires = [wire("ab", "a", "b"), wire("bc", "b", "c")];
const ids = (scene: { frames: { id: string }[]; cards: { id: string }[] }) => [...scene.frames, ...scene.cards].map((box) => box.id);

describe("the shape scenes", () => {
  it("hold every node on the still scene at first", () => {
    const scenes = createShapeScenes();
    const { still, moving } = scenes.update(lookupOf(frame, a, b, c), wires);
    expect([ids(still), still.wires.length]).toEqual([["frame", "a", "b", "c"], 2]);
    expect([ids(moving), moving.wires.length]).toEqual([[], 0]);
  });

  it("draw a dragged node and its wires apart, leaving the still scene as it is on each further step until the drag ends", () => {
    const scenes = createShapeScenes();
    scenes.update(lookupOf(frame, a, b, c), wires);
    const first = scenes.update(lookupOf(frame, a, node("b", 310, 5), c), wires, true);
    expect([ids(first.still), first.still.wires.length]).toEqual([["frame", "a", "c"], 0]);
    expect([ids(first.moving), first.moving.wires.length]).toEqual([["b"], 2]);

    const step = scenes.update(lookupOf(frame, a, node("b", 320, 10), c), wires, true);
    expect(step.still).toBe(first.still);
    expect(step.moving.cards[0]).toMatchObject({ x: 320, y: 10 });
    expect(step.moving.wires[0].lanes[0].to).toMatchObject({ x: 316, y: 35 });

    // New node objects drawn alike (a change of the frame's data, say) change nothing while the drag lasts.
    const alike = scenes.update(lookupOf({ ...frame }, a, node("b", 320, 10), c), wires, true);
    expect(alike).toEqual(step);
    expect(alike.still).toBe(step.still);

    // Let go, the node is still again.
    const done = scenes.update(lookupOf(frame, a, node("b", 320, 10), c), wires, false);
    expect([ids(done.still), done.still.wires.length]).toEqual([["frame", "a", "b", "c"], 2]);
    expect(ids(done.moving)).toEqual([]);
  });

  it("look only at the nodes given as changed while they are all drawn apart, and at every node otherwise", () => {
    const scenes = createShapeScenes();
    scenes.update(lookupOf(frame, a, b, c), wires);
    const only = new Set(["b"]);
    // The first step of the drag: "b" is not drawn apart yet, so every node is looked at.
    const first = scenes.update(lookupOf(frame, a, node("b", 310, 5), c), wires, true, only);
    expect([ids(first.still), ids(first.moving)]).toEqual([["frame", "a", "c"], ["b"]]);
    // Further steps: "c" changed too but is not given, so it is not looked at; "b" is.
    const step = scenes.update(lookupOf(frame, a, node("b", 320, 10), node("c", 0, 260)), wires, true, only);
    expect(step.still).toBe(first.still);
    expect(step.moving.cards[0]).toMatchObject({ x: 320, y: 10 });
    expect(step.still.cards.find((box) => box.id === "c")).toMatchObject({ y: 200 });
    // Given as changed while it is not drawn apart, "c" has every node looked at again.
    const both = scenes.update(lookupOf(frame, a, node("b", 320, 10), node("c", 0, 260)), wires, true, new Set(["b", "c"]));
    expect(ids(both.moving)).toEqual(["b", "c"]);
    expect(both.moving.cards.find((box) => box.id === "c")).toMatchObject({ y: 260 });
    // Nothing changed among the given nodes: the scenes stay as they are.
    expect(scenes.update(lookupOf(frame, a, node("b", 320, 10), node("c", 0, 260)), wires, true, only)).toBe(both);
  });

  it("keep a node changed while nothing is held (a click selecting it) on the still scene", () => {
    const scenes = createShapeScenes();
    const before = scenes.update(lookupOf(frame, a, b, c), wires);
    const after = scenes.update(lookupOf(frame, a, node("b", 300, 0, { selected: true }), c), wires);
    expect(after.still).not.toBe(before.still);
    expect(after.still.cards.find((box) => box.id === "b")).toMatchObject({ selected: true });
    expect(ids(after.moving)).toEqual([]);
  });

  it("put every node back on the still scene when a node goes, the wires change or more nodes change than are drawn apart", () => {
    const cases: [string, (scenes: ReturnType<typeof createShapeScenes>) => ReturnType<ReturnType<typeof createShapeScenes>["update"]>][] = [
      ["a node goes", (scenes) => scenes.update(lookupOf(frame, a, node("b", 330, 0)), wires, true)],
      ["a node is hidden", (scenes) => scenes.update(lookupOf(frame, a, node("b", 330, 0), { ...c, hidden: true }), wires, true)],
      ["the wires change", (scenes) => scenes.update(lookupOf(frame, a, node("b", 330, 0), c), [...wires], true)],
      ["many nodes change", (scenes) => scenes.update(lookupOf(frame, node("a", 5, 0), node("b", 330, 0), node("c", 5, 200)), wires, true)],
    ];
    for (const [name, change] of cases) {
      const scenes = createShapeScenes(2);
      scenes.update(lookupOf(frame, a, b, c), wires);
      scenes.update(lookupOf(frame, a, node("b", 310, 0), c), wires, true);
      const after = change(scenes);
      expect(ids(after.moving), name).toEqual([]);
      expect(ids(after.still), name).toContain("b");
      expect(after.still.cards.find((box) => box.id === "b"), name).toMatchObject({ x: 330 });
    }
  });
});
