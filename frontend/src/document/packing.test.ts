import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { editAtPath } from "./editPath";
import { findBoundaryNodes } from "./graphRules";
import { packableNodes, packedNodeAt, packSelectedNodes, pruneNodeWires } from "./packing";
import { editPort } from "./portEdits";
import { appendPort } from "./portEdits";
import type { FrameNode, Graph, GraphNode, Port, TaskNode } from "./types";
import { mainLocation, updateAtLocation } from "./locations";
import { loadProject } from "./read";
import { serializeProject } from "./write";
import { frameNode, port, taskNode, wire } from "./fixtures/nodes";

afterEach(() => setLanguage("zh-CN"));

const node = (id: string, x: number, y: number, inputs: Port[] = [port("in", "Records")], outputs: Port[] = [port("out", "Result")], extra: Partial<TaskNode> = {}): TaskNode =>
  taskNode(id, { position: { x, y }, ...extra, data: { inputs, outputs, ...extra.data } });
const frame = (id: string, x: number, y: number, width: number, height: number, extra: Partial<FrameNode> = {}): FrameNode =>
  frameNode(id, { position: { x, y }, width, height, ...extra });
const byId = (nodes: GraphNode[]) => new Map(nodes.map((entry) => [entry.id, entry]));
const packedOf = (graph: Graph, id = "packed") => byId(graph.nodes).get(id) as TaskNode;

/** X -> A -> B -> Y with A and B selected. */
function example(): Graph {
  return {
    nodes: [node("X", -400, 100), node("A", 100, 100, undefined, undefined, { selected: true }), node("B", 400, 200, undefined, undefined, { selected: true }), node("Y", 900, 100)],
    edges: [wire("x-a", "X", "out", "A", "in", "both"), wire("a-b", "A", "out", "B", "in"), wire("b-y", "B", "out", "Y", "in", "reverse")],
  };
}

describe("packSelectedNodes", () => {
  it("packs the example: inner places, interface nodes, packed node and wires", () => {
    setLanguage("en");
    const graph = example();
    const packed = packSelectedNodes(graph, "packed");
    const outer = packedOf(packed);
    expect(outer).toMatchObject({ position: { x: 250, y: 152 }, selected: true, data: { title: "Packed node", glyph: "package", color: "#ae96f7", kind: "io", opacity: 1 } });
    expect(packed.nodes.map((entry) => entry.id)).toEqual(["X", "Y", "packed"]);
    const inner = outer.data.subgraph!;
    const nodes = byId(inner.nodes);
    expect(nodes.get("A")!.position).toEqual({ x: 326, y: 80 });
    expect(nodes.get("B")!.position).toEqual({ x: 626, y: 180 });
    const { inlet, outlet } = findBoundaryNodes(inner);
    expect(inlet).toMatchObject({ position: { x: 0, y: 150 }, data: { title: "Input", glyph: "inlet", color: "#7faaf5", boundary: "input", inputs: [], collapsed: false } });
    expect(outlet).toMatchObject({ position: { x: 952, y: 150 }, data: { title: "Output", glyph: "outlet", color: "#ee8ba4", boundary: "output", outputs: [] } });
    expect(inlet!.id).toMatch(/^input-[0-9a-f]{32}$/);
    expect(outlet!.id).toMatch(/^output-[0-9a-f]{32}$/);
    expect(outer.data.inputs).toEqual([{ id: expect.stringMatching(/^port-/), name: "Records", type: "list" }]);
    expect(outer.data.outputs).toEqual([{ id: expect.stringMatching(/^port-/), name: "Result", type: "list" }]);
    expect(outer.data.inputs).toBe(inlet!.data.outputs);
    expect(packed.edges).toEqual([
      { ...graph.edges[0], target: "packed", targetHandle: outer.data.inputs[0].id },
      { ...graph.edges[2], source: "packed", sourceHandle: outer.data.outputs[0].id },
    ]);
    expect(inner.edges.map((entry) => [entry.source, entry.target, entry.arrow])).toEqual([
      [inlet!.id, "A", "forward"],
      ["A", "B", "forward"],
      ["B", outlet!.id, "forward"],
    ]);
    expect(inner.edges[1]).toEqual(graph.edges[1]);
    expect(inner.edges[0].id).toMatch(/^link-/);
    expect(inner.nodes.every((entry) => !entry.selected)).toBe(true);
    // The packed project is a valid document.
    const project = loadProject({ format: "vellicor", version: 1, name: "p", templates: [], ...packed });
    expect(serializeProject(project)).toContain('"boundary":"input"');
  });

  it("renaming the inner Input port renames the packed input and keeps the wire; deleting removes both", () => {
    const project = loadProject({ format: "vellicor", version: 1, name: "p", templates: [], ...packSelectedNodes(example(), "packed") });
    const inlet = findBoundaryNodes(packedOf(project).data.subgraph!).inlet!;
    const portId = inlet.data.outputs[0].id;
    const location = { path: ["packed"] };
    const renamed = updateAtLocation(project, location, (graph) => editPort(graph, inlet.id, "outputs", portId, { name: "Rows" }));
    expect(packedOf(renamed).data.inputs).toEqual([{ id: portId, name: "Rows", type: "list" }]);
    expect(renamed.edges.some((entry) => entry.id === "x-a")).toBe(true);
    const deleted = updateAtLocation(project, location, (graph) => editPort(graph, inlet.id, "outputs", portId, null));
    expect(packedOf(deleted).data.inputs).toEqual([]);
    expect(deleted.edges.map((entry) => entry.id)).toEqual(["b-y"]);
    expect(packedOf(deleted).data.subgraph!.edges.map((entry) => entry.id)).toEqual(["a-b", packedOf(project).data.subgraph!.edges[2].id]);
    const appended = updateAtLocation(project, location, (graph) => appendPort(graph, inlet.id, "outputs", { id: "extra", type: "int" }));
    expect(packedOf(appended).data.inputs.map((entry) => entry.id)).toEqual([portId, "extra"]);
    expect(packedOf(appended).data.subgraph!.edges).toBe(packedOf(project).data.subgraph!.edges);
    expect(updateAtLocation(project, location, (graph) => appendPort(graph, inlet.id, "inputs", { id: "extra", type: "int" }))).toBe(project);
  });

  it("takes a selected frame with its members, a frame whose members all go, and leaves a frame that keeps a member outside", () => {
    const nodes: GraphNode[] = [
      frame("keeps", 0, 400, 520, 158),
      frame("whole", 600, 400, 272, 158),
      frame("selected", 0, 0, 272, 158, { selected: true }),
      node("m", 24, 46, [], [], { parentId: "selected" }),
      node("k1", 24, 46, [], [], { parentId: "keeps", selected: true }),
      node("k2", 272, 46, [], [], { parentId: "keeps" }),
      node("w1", 24, 46, [], [], { parentId: "whole", selected: true }),
    ];
    const packed = packSelectedNodes({ nodes, edges: [] }, "packed");
    const inner = packedOf(packed).data.subgraph!;
    expect(inner.nodes.map((entry) => entry.id).filter((id) => !/^(input|output)-/.test(id))).toEqual(["whole", "selected", "m", "k1", "w1"]);
    expect(byId(inner.nodes).get("m")).toMatchObject({ parentId: "selected", position: { x: 24, y: 46 } });
    expect(packed.nodes.map((entry) => entry.id)).toEqual(["keeps", "k2", "packed"]);
  });

  it("a frame whose members all go inside goes with them though not selected", () => {
    const nodes: GraphNode[] = [frame("f", 0, 0, 520, 158), node("a", 24, 46, [], [], { parentId: "f", selected: true }), node("b", 272, 46, [], [], { parentId: "f", selected: true })];
    const packed = packSelectedNodes({ nodes, edges: [] }, "packed");
    expect(packed.nodes.map((entry) => entry.id)).toEqual(["packed"]);
    expect(byId(packedOf(packed).data.subgraph!.nodes).get("f")).toMatchObject({ position: { x: 302, y: 34 } });
  });

  it("puts the packed node into the shared parent frame and refits it", () => {
    const nodes: GraphNode[] = [
      frame("p", 100, 100, 768, 158),
      node("a", 24, 46, [], [], { parentId: "p", selected: true }),
      node("b", 272, 46, [], [], { parentId: "p", selected: true }),
      node("c", 520, 46, [], [], { parentId: "p" }),
    ];
    const packed = packSelectedNodes({ nodes, edges: [] }, "packed");
    expect(packedOf(packed)).toMatchObject({ parentId: "p", position: { x: 24, y: 48 } });
    // Centred on the packed pair at absolute (248, 148); the frame refits around it and c.
    expect(byId(packed.nodes).get("p")).toMatchObject({ position: { x: 224, y: 100 }, width: 644, height: 160 });
  });

  it.each([
    ["one task node", [node("a", 0, 0, [], [], { selected: true }), node("b", 0, 0)]],
    ["only frames without task nodes", [frame("f", 0, 0, 272, 146, { selected: true }), frame("g", 0, 0, 272, 146, { selected: true })]],
    ["only Input and Output nodes", [node("i", 0, 0, [], [], { selected: true, data: { ...node("i", 0, 0).data, boundary: "input" } }), node("o", 0, 0, [], [], { selected: true, data: { ...node("o", 0, 0).data, boundary: "output" } })]],
  ])("refuses %s", (_, nodes) => {
    const graph = { nodes: nodes as GraphNode[], edges: [] };
    expect(packSelectedNodes(graph)).toBe(graph);
    expect(packableNodes(graph.nodes).length).toBeLessThan(2);
  });

  it("shares one output port between two outer wires and numbers repeated input names", () => {
    const graph: Graph = {
      nodes: [
        node("x", 0, 0),
        node("a", 300, 0, [port("r", "Records")], [port("out", "Result")], { selected: true }),
        node("b", 300, 200, [port("r", "Records")], [], { selected: true }),
        node("y", 700, 0),
        node("z", 700, 200),
      ],
      edges: [wire("x-a", "x", "out", "a", "r"), wire("x-b", "x", "out", "b", "r"), wire("a-y", "a", "out", "y", "in"), wire("a-z", "a", "out", "z", "in")],
    };
    const outer = packedOf(packSelectedNodes(graph, "packed"));
    expect(outer.data.inputs.map((entry) => entry.name)).toEqual(["Records", "Records 2"]);
    expect(outer.data.outputs).toHaveLength(1);
  });
});

describe("paths", () => {
  const inner: Graph = { nodes: [node("q", 0, 0, [], [], { data: { ...node("q", 0, 0).data, subgraph: { nodes: [], edges: [] } } }), node("plain", 0, 0)], edges: [] };
  const outer: Graph = { nodes: [node("p", 0, 0, [], [], { data: { ...node("p", 0, 0).data, subgraph: inner } })], edges: [] };

  it("finds packed nodes along a path", () => {
    expect(packedNodeAt(outer, [])).toBeUndefined();
    expect(packedNodeAt(outer, ["p"])!.id).toBe("p");
    expect(packedNodeAt(outer, ["p", "q"])!.id).toBe("q");
    expect(packedNodeAt(outer, ["p", "plain"])).toBeUndefined();
  });

  it("returns the identical graph for an edit that returns its argument or a path through a plain node", () => {
    expect(editAtPath(outer, ["p"], (graph) => graph)).toBe(outer);
    expect(editAtPath(outer, ["p", "plain"], () => ({ nodes: [] }))).toBe(outer);
    expect(editAtPath(outer, ["missing"], () => ({ nodes: [] }))).toBe(outer);
  });

  it("keeps the main canvas's templates, canvases and name, and counts a same-list edit as a change", () => {
    const project = loadProject({ format: "vellicor", version: 1, name: "Kept", templates: [], canvases: [{ id: "c", title: "C", graph: { nodes: [], edges: [] } }], nodes: [], edges: [] });
    const edited = updateAtLocation(project, mainLocation, (graph) => ({ nodes: graph.nodes }));
    expect(edited).not.toBe(project);
    expect(edited.templates).toBe(project.templates);
    expect(edited.canvases).toBe(project.canvases);
    expect(edited.name).toBe("Kept");
  });

  it("prunes only the wires at vanished ports of the node, always as a new list", () => {
    const wires = [wire("1", "a", "o1", "n", "i1"), wire("2", "a", "o1", "n", "gone"), wire("3", "n", "gone", "b", "i"), wire("4", "n", "o1", "b", "i")];
    const pruned = pruneNodeWires(wires, "n", { inputs: [port("i1")], outputs: [port("o1")] });
    expect(pruned.map((entry) => entry.id)).toEqual(["1", "4"]);
    expect(pruneNodeWires(pruned, "n", { inputs: [port("i1")], outputs: [port("o1")] })).not.toBe(pruned);
  });

  it("re-derives every level: Dot types follow a retyped inner port", () => {
    const dotNode: TaskNode = { ...node("d", 0, 0, [port("dot-in", "")], [port("dot-out", "")]), data: { ...node("d", 0, 0).data, kind: "dot", inputs: [port("dot-in", "")], outputs: [port("dot-out", "")] } };
    const packed = packSelectedNodes(example(), "packed");
    const withDot: Graph = { nodes: [...packed.nodes, dotNode], edges: [...packed.edges, wire("to-dot", "packed", packedOf(packed).data.outputs[0].id, "d", "dot-in")] };
    const outlet = findBoundaryNodes(packedOf(withDot).data.subgraph!).outlet!;
    const retyped = editAtPath(withDot, ["packed"], (graph) => editPort(graph, outlet.id, "inputs", outlet.data.inputs[0].id, { type: "int" }));
    expect(packedOf(retyped).data.outputs[0].type).toBe("int");
    expect((byId(retyped.nodes).get("d") as TaskNode).data.inputs[0].type).toBe("int");
  });
});
