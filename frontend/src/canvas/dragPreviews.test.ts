import { describe, expect, it } from "vitest";
import { fitFrames, type FrameNode, type GraphNode, type TaskNode } from "../document";
import { heldPreviews, previewScope } from "./dragPreviews";

const task = (id: string, x: number, y: number, parentId?: string): TaskNode =>
  ({ id, type: "task", position: { x, y }, ...(parentId ? { parentId } : {}), data: { kind: "io", title: id, inputs: [], outputs: [], collapsed: false } }) as unknown as TaskNode;
const frame = (id: string, x: number, y: number, width: number, height: number, parentId?: string): FrameNode => ({
  id,
  type: "frame",
  position: { x, y },
  ...(parentId ? { parentId } : {}),
  width,
  height,
  data: { title: id, color: "#6edec4", opacity: 1, collapsed: false, manualSize: false },
});

// "outer" holds "a", the frame "inner" (holding "b" and "c") and the frame "side" (holding "d"); "far" holds "e".
const nodes: GraphNode[] = fitFrames([
  frame("outer", 0, 0, 100, 100),
  task("a", 24, 46, "outer"),
  frame("inner", 300, 46, 100, 100, "outer"),
  task("b", 24, 46, "inner"),
  task("c", 324, 46, "inner"),
  frame("side", 24, 400, 100, 100, "outer"),
  task("d", 24, 46, "side"),
  frame("far", 3000, 0, 100, 100),
  task("e", 24, 46, "far"),
]);

/** The previews `fitFrames` gives over the whole graph with the held positions. */
function wholePreviews(held: Map<string, { x: number; y: number }>) {
  const moved = nodes.map((node) => (held.has(node.id) ? ({ ...node, position: held.get(node.id)! } as GraphNode) : node));
  return new Map(fitFrames(moved, { preview: true }).flatMap((node) => (node.type === "frame" ? [[node.id, node.preview] as const] : [])));
}

describe("the drop boxes of the frames around a held drag's nodes", () => {
  it.each([
    { what: "a card inside a nested frame, out past its corner", held: [["b", { x: -200, y: -100 }]], around: ["inner", "outer"] },
    { what: "a card moved within its frame", held: [["c", { x: 100, y: 46 }]], around: ["inner", "outer"] },
    { what: "a frame inside another", held: [["side", { x: 24, y: 900 }]], around: ["outer"] },
    { what: "cards of two frames", held: [["a", { x: -50, y: 46 }], ["e", { x: 24, y: 600 }]], around: ["outer", "far"] },
    { what: "a card outside any frame", held: [["outer", { x: 10, y: 10 }]], around: [] },
  ] as const)("are those of the whole graph's fit: $what", ({ held, around }) => {
    const positions = new Map<string, { x: number; y: number }>(held.map(([id, at]) => [id, at]));
    const previews = heldPreviews(previewScope(nodes), positions);
    const whole = wholePreviews(positions);
    expect([...previews.keys()].sort()).toEqual([...around].sort());
    for (const [id, preview] of previews) expect(preview, id).toEqual(whole.get(id));
    expect([...previews.values()].some((preview) => preview !== undefined) || around.length === 0).toBe(true);
  });
});
