import { describe, expect, it } from "vitest";
import { fitFrames } from "./frameFit";
import type { FrameNode, GraphNode, TaskNode } from "./types";

const frameNode = (id: string, x: number, y: number, extra: Partial<FrameNode> = {}, data: Partial<FrameNode["data"]> = {}): FrameNode => ({
  id,
  type: "frame",
  position: { x, y },
  width: 272,
  height: 146,
  data: { title: id, color: "#6edec4", opacity: 1, collapsed: false, manualSize: false, ...data },
  ...extra,
});
const member = (id: string, x: number, y: number, parentId?: string): TaskNode => ({
  id,
  type: "task",
  position: { x, y },
  ...(parentId ? { parentId } : {}),
  data: { title: id, kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [], outputs: [], collapsed: false },
});
const byId = (nodes: GraphNode[]) => new Map(nodes.map((node) => [node.id, node]));

describe("fitFrames", () => {
  it.each([
    ["a member at (24, 46)", 24, 46, { x: 100, y: 100 }, { width: 272, height: 158 }, { x: 24, y: 46 }],
    ["a member at (0, 0)", 0, 0, { x: 76, y: 54 }, { width: 272, height: 158 }, { x: 24, y: 46 }],
  ])("fits an automatic frame around %s", (_, x, y, position, size, memberPosition) => {
    const fitted = byId(fitFrames([frameNode("f", 100, 100), member("a", x, y, "f")]));
    expect(fitted.get("f")).toMatchObject({ position, ...size });
    expect(fitted.get("a")!.position).toEqual(memberPosition);
  });

  it.each([
    ["a member inside", 24, 46, { x: 100, y: 100 }, { width: 500, height: 400 }],
    ["a member at the corner", 0, 0, { x: 76, y: 54 }, { width: 524, height: 446 }],
  ])("only grows a manual frame: %s", (_, x, y, position, size) => {
    const manual = frameNode("f", 100, 100, { width: 500, height: 400 }, { manualSize: true });
    const fitted = byId(fitFrames([manual, member("a", x, y, "f")]));
    expect(fitted.get("f")).toMatchObject({ position, ...size });
  });

  it("gives an empty automatic frame its default size in place and leaves a manual one", () => {
    const empty = frameNode("f", 10, 20, { width: 400, height: 300 });
    expect(fitFrames([empty])[0]).toMatchObject({ position: { x: 10, y: 20 }, width: 272, height: 146 });
    const manual = frameNode("m", 10, 20, { width: 400, height: 300 }, { manualSize: true });
    const list = [manual];
    expect(fitFrames(list)).toBe(list);
  });

  it("fits nested frames inside out and counts a collapsed member frame as 272 x 46", () => {
    const nodes: GraphNode[] = [frameNode("outer", 0, 0), frameNode("inner", 0, 0, {}, {}), member("a", 0, 0, "inner")];
    nodes[1] = { ...nodes[1], parentId: "outer" };
    const fitted = byId(fitFrames(nodes));
    expect(fitted.get("inner")).toMatchObject({ width: 272, height: 158 });
    expect(fitted.get("outer")).toMatchObject({ width: 320, height: 228 });
    const collapsedInner: GraphNode[] = [frameNode("outer", 0, 0), { ...frameNode("inner", 24, 46, { width: 500, height: 500 }, { collapsed: true }), parentId: "outer" }];
    expect(byId(fitFrames(collapsedInner)).get("outer")).toMatchObject({ width: 320, height: 116 });
  });

  it("returns the identical list when everything is fitted, in both modes", () => {
    const once = fitFrames([frameNode("f", 0, 0), member("a", 0, 0, "f")]);
    expect(fitFrames(once)).toBe(once);
    expect(fitFrames(once, true)).toBe(once);
    expect(fitFrames(once, { preview: true })).toBe(once);
  });

  it("writes only previews in preview mode and clears them on the next normal fit", () => {
    const nodes: GraphNode[] = [frameNode("f", 100, 100), member("a", 0, 0, "f")];
    for (const mode of [true, { preview: true }] as const) {
      const previewed = fitFrames(nodes, mode);
      expect(previewed[0]).toMatchObject({ position: { x: 100, y: 100 }, width: 272, height: 146, preview: { x: -24, y: -46, width: 272, height: 158 } });
      expect(previewed[1]).toBe(nodes[1]);
      expect(fitFrames(previewed, mode)).toBe(previewed);
      const settled = fitFrames(previewed);
      expect(settled[0]).not.toHaveProperty("preview");
      expect(settled[0]).toMatchObject({ position: { x: 76, y: 54 }, width: 272, height: 158 });
    }
    expect(fitFrames(nodes, { preview: false })[0]).not.toHaveProperty("preview");
  });
});
