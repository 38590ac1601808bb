import { describe, expect, it } from "vitest";
import type { NodeChange } from "@xyflow/react";
import { builtinDefinitions, createFrame, fitFrames, instantiateDefinition, type Graph, type GraphNode } from "../../document";
import { applyCanvasNodeChanges, summarizeNodeChanges } from "./nodeChanges";
import { selectionFacts } from "./selection";

const byId = (id: string) => builtinDefinitions.find((item) => item.id === id)!;

function graph(): Graph {
  const frame = createFrame({ x: 0, y: 0 }, "group-a");
  const inside = { ...instantiateDefinition(byId("filter"), { x: 24, y: 46 }), id: "inside", parentId: "group-a" };
  const comment = { ...instantiateDefinition(byId("comment"), { x: 600, y: 0 }), id: "note" };
  return { nodes: fitFrames<GraphNode>([frame, inside, comment]), edges: [] };
}

describe("node changes from the canvas", () => {
  it.each<[string, boolean, NodeChange[]]>([
    ["a move with a position", true, [{ type: "position", id: "inside", position: { x: 30, y: 50 }, dragging: true }]],
    ["the end of a drag without a position", false, [{ type: "position", id: "inside", dragging: false }]],
    ["a user resize", true, [{ type: "dimensions", id: "note", dimensions: { width: 300, height: 200 }, resizing: true, setAttributes: true }]],
    ["a measurement", false, [{ type: "dimensions", id: "note", dimensions: { width: 300, height: 200 } }]],
    ["a selection", false, [{ type: "select", id: "note", selected: true }]],
  ])("%s is recorded: %s", (_name, recorded, changes) => {
    expect(summarizeNodeChanges(changes).recorded).toBe(recorded);
  });

  it("stores a resized comment's size and keeps a resized group at its size by hand", () => {
    const resized = applyCanvasNodeChanges(
      graph(),
      [
        { type: "dimensions", id: "note", dimensions: { width: 310, height: 190 }, resizing: true, setAttributes: true },
        { type: "dimensions", id: "group-a", dimensions: { width: 500, height: 400 }, resizing: true, setAttributes: true },
      ],
      false,
    );
    const note = resized.nodes.find((node) => node.id === "note")!;
    const frame = resized.nodes.find((node) => node.id === "group-a")!;
    expect(note.type === "task" && note.data.commentSize).toEqual({ width: 310, height: 190 });
    expect(frame.type === "frame" && [frame.width, frame.height, frame.data.manualSize]).toEqual([500, 400, true]);
  });

  it("refits groups after moves outside a drag, not during one", () => {
    const move: NodeChange[] = [{ type: "position", id: "inside", position: { x: 224, y: 246 } }];
    const start = graph();
    const frameAt = (value: Graph) => value.nodes.find((node) => node.id === "group-a")!.position;
    expect(frameAt(applyCanvasNodeChanges(start, move, true))).toEqual(frameAt(start));
    expect(frameAt(applyCanvasNodeChanges(start, move, false))).toEqual({ x: frameAt(start).x + 200, y: frameAt(start).y + 200 });
  });
});

describe("what a selection allows", () => {
  it("counts task nodes for aligning, interface nodes never for copying or deleting", () => {
    const start = graph();
    const select = (ids: string[], wires: string[] = []): Graph => ({
      nodes: start.nodes.map((node) => ({ ...node, selected: ids.includes(node.id) })),
      edges: wires.map((id) => ({ id, source: "inside", target: "note", sourceHandle: "a", targetHandle: "b", arrow: "forward" as const, selected: true })),
    });
    expect(selectionFacts(select(["inside", "note"])).canAlign).toBe(true);
    expect(selectionFacts(select(["inside", "group-a"])).canAlign).toBe(false);
    const boundary = { ...start, nodes: start.nodes.map((node) => (node.id === "note" && node.type === "task" ? { ...node, selected: true, data: { ...node.data, boundary: "input" as const } } : node)) };
    expect(selectionFacts(boundary)).toMatchObject({ canCopy: false, canDelete: false, canFocus: true });
    expect(selectionFacts(select([], ["w"]))).toMatchObject({ canCopy: false, canDelete: true, canFocus: true });
    expect(selectionFacts(select([]))).toMatchObject({ canFocus: false, canPack: false });
  });
});
