import type { NodeChange } from "@xyflow/react";
import { describe, expect, it } from "vitest";
import { adjustNodeChanges, startSnapRecord, type SnapLookupNode } from "./snapRecord";

const task = (id: string, x: number, y: number, extra: Partial<SnapLookupNode> = {}, kind = "io"): SnapLookupNode => ({
  id,
  type: "task",
  data: { kind, collapsed: false, inputs: [], outputs: [] },
  measured: { width: 224, height: 88 },
  internals: { positionAbsolute: { x, y } },
  ...extra,
});
const frame = (id: string, x: number, y: number, extra: Partial<SnapLookupNode> = {}): SnapLookupNode =>
  ({ id, type: "frame", width: 400, height: 300, data: { collapsed: false }, measured: { width: 400, height: 300 }, internals: { positionAbsolute: { x, y } }, ...extra }) as SnapLookupNode;
const lookupOf = (...nodes: SnapLookupNode[]) => new Map(nodes.map((node) => [node.id, node]));

describe("startSnapRecord", () => {
  it("collects references except hidden, frames, Dots, invisible nodes, containers and members", () => {
    const lookup = lookupOf(
      frame("outer", 0, 0),
      task("d", 10, 10, { parentId: "outer", selected: true }),
      task("ref", 500, 0),
      task("hidden", 0, 0, { hidden: true }),
      task("dot", 0, 0, {}, "dot"),
      task("ghost", 0, 0, { style: { opacity: 0 } }),
      frame("other", 900, 0),
      task("unmeasured", 700, 0, { measured: undefined }),
    );
    const record = startSnapRecord("mousedown", ["d"], lookup)!;
    expect(record.references).toEqual([
      { x: 500, y: 0, width: 224, height: 88 },
      { x: 700, y: 0, width: 224, height: 88 },
    ]);
  });

  it("lets a frame snap to frames but not to its own members", () => {
    const lookup = lookupOf(frame("f", 0, 0), task("member", 20, 60, { parentId: "f" }), frame("g", 600, 0));
    expect(startSnapRecord("mousedown", ["f"], lookup)?.references).toEqual([{ x: 600, y: 0, width: 400, height: 300 }]);
  });

  it.each([
    ["a touch drag", "touchstart", ["a"], false],
    ["two dragged nodes", "mousedown", ["a", "b"], false],
    ["a Dot", "mousedown", ["dot"], false],
  ])("does not snap %s", (_name, type, ids) => {
    const lookup = lookupOf(task("a", 0, 0), task("b", 300, 0), task("dot", 600, 0, {}, "dot"));
    expect(startSnapRecord(type, ids, lookup)).toBeUndefined();
  });

  it("stops at the second selected node", () => {
    const lookup = lookupOf(task("a", 0, 0, { selected: true }), task("b", 300, 0, { selected: true }));
    expect(startSnapRecord("mousedown", ["a"], lookup)).toBeUndefined();
  });
});

describe("adjustNodeChanges", () => {
  const lookup = lookupOf(task("ref", 0, 200), task("d", 400, 0));
  const move = (x: number, dragging: boolean): NodeChange => ({ type: "position", id: "d", position: { x, y: 0 }, dragging });

  it("shifts the anchor's change while dragging and once more at the drop", () => {
    const record = startSnapRecord("mousemove", ["d"], lookup)!;
    const other: NodeChange = { type: "select", id: "ref", selected: false };
    const during = adjustNodeChanges(record, [other, move(3, true)], lookup, 1);
    expect(during.changes[1]).toMatchObject({ position: { x: 0, y: 0 } });
    expect(during.changes[0]).toBe(other);
    expect(during.guides?.alignment[0]).toMatchObject({ axis: "y", anchor: "center" });
    const drop = adjustNodeChanges(record, [move(3, false)], lookup, 1);
    expect(drop.changes[0]).toMatchObject({ position: { x: 0, y: 0 } });
    expect(drop.guides).toBeNull();
    expect(drop.keep).toBe(false);
  });

  it("returns the very list when nothing shifts", () => {
    const record = startSnapRecord("mousemove", ["d"], lookup)!;
    const changes = [move(60, true)];
    const result = adjustNodeChanges(record, changes, lookup, 1);
    expect(result.changes).toBe(changes);
    expect(result.guides).toBeNull();
    const dimensions: NodeChange[] = [{ type: "dimensions", id: "d", dimensions: { width: 1, height: 1 } }];
    expect(adjustNodeChanges(record, dimensions, lookup, 1).changes).toBe(dimensions);
  });
});
