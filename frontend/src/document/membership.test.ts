import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { alignSelection, moveNodes, nudgeSelection, removeNodes, removeSelection } from "./arrange";
import { orderNodes } from "./graphRules";
import { dropIntoFrames, groupSelectedNodes, inheritedFrameState, selectedWithMembers, setFrameMember } from "./membership";
import { absolutePosition, hasAncestorIn, nodesById, reparentNode } from "./positions";
import type { FrameNode, Graph, GraphNode, Port, TaskNode, Wire } from "./types";
import { resolveWire } from "./wireEnds";
import { dotNode, frameNode, port as typedPort, taskNode } from "./fixtures/nodes";

afterEach(() => setLanguage("zh-CN"));

const frame = (id: string, x: number, y: number, extra: Partial<FrameNode> = {}, data: Partial<FrameNode["data"]> = {}): FrameNode =>
  frameNode(id, { position: { x, y }, ...extra, data: { ...data, ...extra.data } });
const port = (id: string, type: Port["type"] = "list"): Port => typedPort(id, id, type);
/** An io node without ports: 224 x 88. */
const node = (id: string, x: number, y: number, extra: Partial<TaskNode> = {}, data: Partial<TaskNode["data"]> = {}): TaskNode =>
  taskNode(id, { position: { x, y }, ...extra, data: { ...data, ...extra.data } });
const dot = (id: string, x: number, y: number, extra: Partial<TaskNode> = {}): TaskNode => dotNode(id, { position: { x, y }, ...extra });
const graphOf = (nodes: GraphNode[], edges: Wire[] = []): Graph => ({ nodes, edges });
const find = (nodes: GraphNode[], id: string) => nodes.find((candidate) => candidate.id === id)!;
const absolute = (nodes: GraphNode[], id: string) => absolutePosition(find(nodes, id), nodesById(nodes));

describe("positions", () => {
  const nodes: GraphNode[] = [frame("outer", 100, 100), frame("inner", 10, 20, { parentId: "outer" }), node("a", 5, 5, { parentId: "inner" })];

  it("adds the frames up the chain and stops at a missing parent", () => {
    expect(absolute(nodes, "a")).toEqual({ x: 115, y: 125 });
    expect(absolutePosition(node("x", 1, 2, { parentId: "gone" }), nodesById(nodes))).toEqual({ x: 1, y: 2 });
    expect(hasAncestorIn(find(nodes, "a"), nodesById(nodes), new Set(["outer"]))).toBe(true);
    expect(hasAncestorIn(find(nodes, "inner"), nodesById(nodes), new Set(["inner"]))).toBe(false);
  });

  it("reparents at the same absolute position", () => {
    const byId = nodesById(nodes);
    expect(reparentNode(find(nodes, "a"), find(nodes, "outer"), byId)).toMatchObject({ parentId: "outer", position: { x: 15, y: 25 } });
    const top = reparentNode(find(nodes, "a"), undefined, byId);
    expect(top.position).toEqual({ x: 115, y: 125 });
    expect("parentId" in top).toBe(false);
  });
});

describe("frames", () => {
  it("grouping nodes inside frame P creates the frame in P; nodes from two frames group at the top level", () => {
    const inP: GraphNode[] = [frame("p", 100, 100, { width: 520, height: 158 }), node("a", 24, 46, { parentId: "p", selected: true }), node("b", 272, 46, { parentId: "p", selected: true })];
    const grouped = groupSelectedNodes(inP, { x: 500, y: 500 }, "g");
    expect(find(grouped, "g")).toMatchObject({ parentId: "p", selected: true, data: { title: "新分组" } });
    expect(grouped.map((entry) => entry.id)).toEqual(["p", "g", "a", "b"]);
    expect(absolute(grouped, "a")).toEqual({ x: 124, y: 146 });
    expect(find(grouped, "a")).toMatchObject({ parentId: "g", selected: false });

    const apart: GraphNode[] = [frame("p", 0, 0), frame("r", 600, 0), node("a", 24, 46, { parentId: "p", selected: true }), node("b", 24, 46, { parentId: "r", selected: true })];
    const top = groupSelectedNodes(apart, { x: 0, y: 0 }, "g");
    expect(find(top, "g").parentId).toBeUndefined();
    expect([find(top, "a").parentId, find(top, "b").parentId]).toEqual(["g", "g"]);
    expect(absolute(top, "b")).toEqual({ x: 624, y: 46 });
  });

  it("grouping nothing gives an empty 272 x 146 frame at the position, in English too", () => {
    setLanguage("en");
    const grouped = groupSelectedNodes([node("a", 0, 0)], { x: 40, y: 50 }, "g");
    expect(find(grouped, "g")).toMatchObject({ position: { x: 40, y: 50 }, width: 272, height: 146, data: { title: "New group" } });
  });

  it("adds and removes frame members, refusing cycles and non-members", () => {
    const nodes: GraphNode[] = [frame("f", 100, 100), frame("g", 24, 46, { parentId: "f" }), node("a", 500, 500)];
    const added = setFrameMember(nodes, "g", "a", true);
    expect(find(added, "a").parentId).toBe("g");
    expect(absolute(added, "a")).toEqual({ x: 500, y: 500 });
    const removed = setFrameMember(added, "g", "a", false);
    expect(find(removed, "a").parentId).toBe("f");
    expect(absolute(removed, "a")).toEqual({ x: 500, y: 500 });
    expect(setFrameMember(nodes, "g", "f", true)).toBe(nodes);
    expect(setFrameMember(nodes, "g", "a", false)).toBe(nodes);
    expect(setFrameMember(nodes, "a", "g", true)).toBe(nodes);
  });

  it("drops a node into the innermost of two nested frames, to the top level when partly outside", () => {
    const nodes: GraphNode[] = [
      frame("outer", 0, 0, { width: 1000, height: 1000 }, { manualSize: true }),
      frame("inner", 100, 100, { parentId: "outer", width: 500, height: 500 }, { manualSize: true }),
      node("a", 200, 200),
    ];
    const dropped = dropIntoFrames(nodes, ["a"]);
    expect(find(dropped, "a")).toMatchObject({ parentId: "inner", position: { x: 100, y: 100 } });
    const outside = dropIntoFrames([...nodes.slice(0, 2), node("a", 900, 900)], ["a"]);
    expect(find(outside, "a").parentId).toBeUndefined();
    expect(outside).not.toBe(nodes);
  });

  it("keeps a node in its own frame over an overlapping smaller sibling, and uses preview boxes", () => {
    const nodes: GraphNode[] = [
      frame("own", 0, 0, { width: 600, height: 600 }, { manualSize: true }),
      frame("sibling", 100, 100, { width: 400, height: 400 }, { manualSize: true }),
      node("a", 150, 150, { parentId: "own" }),
    ];
    expect(find(dropIntoFrames(nodes, ["a"]), "a").parentId).toBe("own");
    const previewed: GraphNode[] = [frame("p", 0, 0, { width: 100, height: 100, preview: { x: 0, y: 0, width: 500, height: 500 } }, { manualSize: true }), node("b", 100, 100)];
    const dropped = dropIntoFrames(previewed, ["b"]);
    expect(find(dropped, "b").parentId).toBe("p");
    expect(find(dropped, "p")).not.toHaveProperty("preview");
  });

  it("never drops into a collapsed frame or into a moved frame's own member", () => {
    const collapsed = [frame("c", 0, 0, { width: 1000, height: 1000 }, { collapsed: true, manualSize: true }), node("a", 10, 10)];
    expect(find(dropIntoFrames(collapsed, ["a"]), "a").parentId).toBeUndefined();
    const own: GraphNode[] = [frame("f", 0, 0, { width: 300, height: 300 }, { manualSize: true }), frame("m", 10, 10, { parentId: "f", width: 2000, height: 2000 }, { manualSize: true })];
    expect(find(dropIntoFrames(own, ["f"]), "f").parentId).toBeUndefined();
  });

  it("passes opacity and the outermost collapsed frame down the chain", () => {
    const nodes: GraphNode[] = [
      frame("outer", 0, 0, {}, { opacity: 0.5, collapsed: true }),
      frame("inner", 0, 0, { parentId: "outer" }, { opacity: 0.5, collapsed: true }),
      node("a", 0, 0, { parentId: "inner" }, { opacity: 0.5 }),
      node("b", 0, 0),
    ];
    const states = inheritedFrameState(nodes);
    expect(states.get("outer")).toEqual({ opacity: 0.5, collapsedFrame: true });
    expect(states.get("inner")).toEqual({ opacity: 0.25, collapsedAncestor: "outer", collapsedFrame: true });
    expect(states.get("a")).toEqual({ opacity: 0.125, collapsedAncestor: "outer", collapsedFrame: false });
    expect(states.get("b")).toEqual({ opacity: 1, collapsedFrame: false });
  });

  it("takes the members of selected frames at any depth, never an Input or Output node", () => {
    const nodes: GraphNode[] = [
      frame("f", 0, 0, { selected: true }),
      frame("g", 0, 0, { parentId: "f" }),
      node("a", 0, 0, { parentId: "g" }),
      node("inlet", 0, 0, { parentId: "f", selected: true }, { boundary: "input" }),
      node("b", 0, 0, { selected: true }),
      node("c", 0, 0),
    ];
    expect([...selectedWithMembers(nodes)]).toEqual(["f", "g", "a", "b"]);
  });
});

describe("removing, moving and aligning", () => {
  it("dissolves a removed frame, keeping members in place and all wires", () => {
    const graph = graphOf(
      [frame("p", 100, 100, { width: 320, height: 228 }), frame("f", 24, 46, { parentId: "p", width: 272, height: 158 }), node("a", 24, 46, { parentId: "f" }, { outputs: [port("o")] }), node("b", 500, 500, {}, { inputs: [port("i")] })],
      [{ id: "w", source: "a", sourceHandle: "o", target: "b", targetHandle: "i", arrow: "forward" }],
    );
    const result = removeNodes(graph, ["f"]);
    expect(find(result.nodes, "a").parentId).toBe("p");
    expect(absolute(result.nodes, "a")).toEqual({ x: 148, y: 192 });
    expect(result.edges).toEqual(graph.edges);
    const twice = removeNodes(graph, ["p", "f"]);
    expect(find(twice.nodes, "a").parentId).toBeUndefined();
    expect(find(twice.nodes, "a").position).toEqual({ x: 148, y: 192 });
    expect(removeNodes(graph, ["a"]).edges).toEqual([]);
  });

  it("removes the selection but keeps selected Input and Output nodes", () => {
    const graph = graphOf(
      [node("inlet", 0, 0, { selected: true }, { boundary: "input", outputs: [port("o")] }), node("a", 300, 0, { selected: true }), node("b", 600, 0, {}, { inputs: [port("i")] })],
      [{ id: "w", source: "inlet", sourceHandle: "o", target: "b", targetHandle: "i", arrow: "forward", selected: true }],
    );
    const result = removeSelection(graph);
    expect(result.nodes.map((entry) => entry.id)).toEqual(["inlet", "b"]);
    expect(result.edges).toEqual([]);
  });

  it("moves members with their frame and refits, or reparents on request", () => {
    const graph = graphOf([frame("f", 76, 54, { width: 272, height: 158 }), node("a", 24, 46, { parentId: "f" }), node("b", 1000, 1000)]);
    const moved = moveNodes(graph, ["f", "a"], { x: 10, y: 20 });
    expect(find(moved.nodes, "f").position).toEqual({ x: 86, y: 74 });
    expect(find(moved.nodes, "a").position).toEqual({ x: 24, y: 46 });
    const into = moveNodes(graph, ["b"], { x: -900, y: -900 }, true);
    expect(find(into.nodes, "b").parentId).toBe("f");
    const nudged = nudgeSelection({ ...graph, nodes: graph.nodes.map((entry) => (entry.id === "b" ? { ...entry, selected: true } : entry)) }, { x: 1, y: 0 });
    expect(find(nudged.nodes, "b").position).toEqual({ x: 1001, y: 1000 });
  });

  it("aligns right edges on the largest, inside frames by absolute edge", () => {
    const graph = graphOf([frame("f", 0, 0, { width: 272, height: 158 }), node("a", 24, 46, { parentId: "f", selected: true }), node("b", 100, 300, { selected: true }), dot("d", 0, 500, { selected: true })]);
    const aligned = alignSelection(graph, "right");
    const right = (id: string) => absolute(aligned.nodes, id).x + (id === "d" ? 24 : 224);
    expect([right("a"), right("b"), right("d")]).toEqual([324, 324, 324]);
    expect(alignSelection(aligned, "right")).toBe(aligned);
  });
});

describe("resolveWire", () => {
  const nodes = nodesById<GraphNode>([node("a", 0, 0, {}, { outputs: [port("o", "int")], inputs: [port("i", "string")] }), node("b", 0, 0, {}, { inputs: [port("i", "string")] }), frame("f", 0, 0)]);
  it.each([
    ["a wire between two task nodes", { source: "a", sourceHandle: "o", target: "b", targetHandle: "i" }, true],
    ["a wire from a node to itself", { source: "a", sourceHandle: "o", target: "a", targetHandle: "i" }, false],
    ["a port id that no longer exists", { source: "a", sourceHandle: "gone", target: "b", targetHandle: "i" }, false],
    ["a frame", { source: "a", sourceHandle: "o", target: "f", targetHandle: "i" }, false],
  ])("%s", (_, wire, resolves) => {
    const ends = resolveWire(nodes, wire);
    expect(ends !== undefined).toBe(resolves);
    if (ends) expect(ends).toMatchObject({ output: { id: "o" }, input: { id: "i" }, matches: false });
  });
});

describe("node order", () => {
  it.each<[string, GraphNode[], string[]]>([
    ["a task before a frame", [node("a", 0, 0), frame("f", 0, 0)], ["f", "a"]],
    ["a member frame before its parent", [frame("inner", 0, 0, { parentId: "outer" }), frame("outer", 0, 0), node("a", 0, 0)], ["outer", "inner", "a"]],
    ["a frame whose parent is missing", [frame("f", 0, 0, { parentId: "gone" }), node("a", 0, 0)], ["f", "a"]],
  ])("puts frames first, each after its parent: %s", (_, nodes, expected) => {
    expect(orderNodes(nodes).map((entry) => entry.id)).toEqual(expected);
  });

  it("returns an ordered list itself and refuses a cycle of frames", () => {
    const ordered: GraphNode[] = [frame("outer", 0, 0), frame("inner", 0, 0, { parentId: "outer" }), node("a", 0, 0, { parentId: "inner" })];
    expect(orderNodes(ordered)).toBe(ordered);
    expect(() => orderNodes([frame("x", 0, 0, { parentId: "y" }), frame("y", 0, 0, { parentId: "x" })])).toThrow("项目中的分组存在循环嵌套。");
  });
});
