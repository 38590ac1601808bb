import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { wiresByInput } from "./graphRules";
import { setCollapsed, setSelection, updateFrameData, updateTaskData } from "./nodeEdits";
import { appendPort, editPort, movePort } from "./portEdits";
import { duplicatePortNameMessage, mergeInOutPorts, setInEqualsOut } from "./portLists";
import { nodesById } from "./positions";
import { addCanvas, addCustomColor, removeCustomColor } from "./projectEdits";
import { newProject } from "./write";
import type { FrameNode, Graph, GraphNode, Port, TaskNode } from "./types";
import { canConnect, connectWire, hasWires, insertDotIntoWire, setWireArrows } from "./wireEdits";
import { dotNode, frameNode, port, taskNode, wire } from "./fixtures/nodes";

afterEach(() => setLanguage("zh-CN"));

const task = (id: string, inputs: Port[] = [], outputs: Port[] = [], data: Partial<TaskNode["data"]> = {}, extra: Partial<TaskNode> = {}): TaskNode =>
  taskNode(id, { ...extra, data: { inputs, outputs, ...data, ...extra.data } });
const dot = (id: string): TaskNode => dotNode(id);
const frame = (id: string, extra: Partial<FrameNode> = {}): FrameNode => frameNode(id, extra);
const taskIn = (graph: Graph, id: string) => graph.nodes.find((node) => node.id === id) as TaskNode;
const names = (ports: Port[]) => ports.map((entry) => entry.name);

describe("ports", () => {
  it.each([
    ["en", [], ["Input 1", "Input 2"]],
    ["zh-CN", [], ["输入 1", "输入 2"]],
    ["en", [port("x", "Input 2")], ["Input 2", "Input 3", "Input 4"]],
  ] as const)("names unnamed inputs in %s: %j", (language, existing, expected) => {
    setLanguage(language);
    let graph: Graph = { nodes: [task("n", [...existing])], edges: [] };
    graph = appendPort(graph, "n", "inputs", { id: "p1", type: "int" });
    graph = appendPort(graph, "n", "inputs", { id: "p2", type: "int" });
    expect(names(taskIn(graph, "n").data.inputs)).toEqual(expected);
  });

  it("renames a packed node's port together with the inner Input node's port; refuses a retype", () => {
    const inner: Graph = { nodes: [task("inlet", [], [port("p", "Old")], { boundary: "input" }), task("outlet", [], [], { boundary: "output" })], edges: [] };
    const graph: Graph = { nodes: [task("packed", [port("p", "Old")], [], { subgraph: inner })], edges: [] };
    const renamed = editPort(graph, "packed", "inputs", "p", { name: "New" });
    expect(taskIn(renamed, "packed").data.inputs).toEqual([port("p", "New")]);
    expect(taskIn(taskIn(renamed, "packed").data.subgraph!, "inlet").data.outputs).toEqual([port("p", "New")]);
    expect(editPort(graph, "packed", "inputs", "p", { type: "int" })).toBe(graph);
    expect(editPort(graph, "packed", "inputs", "p", { name: "X", type: "int" })).toBe(graph);
  });

  it("refuses a name used on the side and renames to its own name as a new equal graph", () => {
    const graph: Graph = { nodes: [task("n", [port("a", "A"), port("b", "B")])], edges: [] };
    expect(editPort(graph, "n", "inputs", "a", { name: "B" })).toBe(graph);
    const same = editPort(graph, "n", "inputs", "a", { name: "A" });
    expect(same).not.toBe(graph);
    expect(same).toEqual(graph);
    expect(duplicatePortNameMessage("inputs")).toBe("输入端口名称不能重复。");
    expect(duplicatePortNameMessage("outputs")).toBe("输出端口名称不能重复。");
  });

  it("keeps wires on a retype and drops them with a deleted port", () => {
    const graph: Graph = { nodes: [task("s", [], [port("o", "O", "int")]), task("n", [port("i", "I")], [])], edges: [wire("w", "s", "o", "n", "i")] };
    expect(editPort(graph, "n", "inputs", "i", { type: "bytes" }).edges).toEqual(graph.edges);
    expect(editPort(graph, "n", "inputs", "i", null).edges).toEqual([]);
  });

  it("moves a port, counting the index without it", () => {
    const graph: Graph = { nodes: [task("n", [port("a"), port("b"), port("c")])], edges: [] };
    expect(taskIn(movePort(graph, "n", "inputs", "a", 2), "n").data.inputs.map((entry) => entry.id)).toEqual(["b", "c", "a"]);
    expect(taskIn(movePort(graph, "n", "inputs", "c", 0), "n").data.inputs.map((entry) => entry.id)).toEqual(["c", "a", "b"]);
    expect(movePort(graph, "n", "inputs", "a", 1.5)).toBe(graph);
  });

  it("grows the node and refits its frame when a port is appended", () => {
    const graph: Graph = { nodes: [frame("f", { position: { x: 76, y: 54 }, width: 272, height: 158 }), task("n", [port("a")], [], {}, { parentId: "f", position: { x: 24, y: 46 } })], edges: [] };
    const grown = appendPort(graph, "n", "inputs", { id: "b", type: "int" });
    expect(grown.nodes[0]).toMatchObject({ height: 186 });
  });
});

describe("in=out", () => {
  const start = () => task("n", [port("a", "A", "int"), port("b", "B", "string")], [port("ob", "B", "int"), port("c", "C", "float")]);

  it("merges inputs A, B and outputs B, C into A, B, C on both sides, and restores them when off", () => {
    const node = start();
    const on = setInEqualsOut(node.data, true);
    expect(names(on.inputs)).toEqual(["A", "B", "C"]);
    expect(names(on.outputs)).toEqual(["A", "B", "C"]);
    expect(on.outputs[1]).toEqual(port("ob", "B", "string"));
    expect(on.inputs.slice(0, 2)).toEqual(node.data.inputs);
    expect(on.inputs[2]).toMatchObject({ name: "C", type: "float", id: expect.stringMatching(/^port-/) });
    expect(on.outputs[0].id).toMatch(/^port-/);
    expect(on.originalPorts).toEqual({ inputs: node.data.inputs, outputs: node.data.outputs });
    expect(mergeInOutPorts(node.data).outputs.map((entry) => entry.name)).toEqual(["A", "B", "C"]);
    const off = setInEqualsOut(on, false);
    expect(off).toMatchObject({ inEqualsOut: false, inputs: node.data.inputs, outputs: node.data.outputs });
    expect("originalPorts" in off).toBe(false);
  });

  it("switched off through updateTaskData drops the wires at vanished ports", () => {
    let graph: Graph = { nodes: [start(), task("s", [], [port("o")]), task("t", [port("i")])], edges: [] };
    graph = updateTaskData(graph, "n", { inEqualsOut: true });
    const on = taskIn(graph, "n").data;
    graph = { ...graph, edges: [wire("to-c", "s", "o", "n", on.inputs[2].id), wire("from-a", "n", on.outputs[0].id, "t", "i"), wire("from-b", "n", "ob", "t", "i")] };
    const off = updateTaskData(graph, "n", { inEqualsOut: false });
    expect(off.edges.map((entry) => entry.id)).toEqual(["from-b"]);
    expect(updateTaskData(graph, "s", { inEqualsOut: true, title: "S" }).nodes.find((entry) => entry.id === "s")).toMatchObject({ data: { title: "S" } });
  });

  it("mirrors reordering, keeping each output's id, and deletes a partner with its wires", () => {
    const on: Graph = { nodes: [{ ...start(), data: setInEqualsOut(start().data, true) }, task("s", [], [port("o")]), task("t", [port("i")])], edges: [] };
    const data = taskIn(on, "n").data;
    const moved = taskIn(movePort(on, "n", "inputs", "a", 2), "n").data;
    expect(names(moved.outputs)).toEqual(["B", "C", "A"]);
    expect(moved.outputs.map((entry) => entry.id)).toEqual([data.outputs[1].id, data.outputs[2].id, data.outputs[0].id]);
    const wired: Graph = { ...on, edges: [wire("in-a", "s", "o", "n", "a"), wire("out-a", "n", data.outputs[0].id, "t", "i")] };
    const deleted = editPort(wired, "n", "inputs", "a", null);
    expect(names(taskIn(deleted, "n").data.outputs)).toEqual(["B", "C"]);
    expect(deleted.edges).toEqual([]);
    const renamed = taskIn(editPort(on, "n", "inputs", "b", { name: "Bee", type: "bytes" }), "n").data;
    expect(renamed.outputs[1]).toEqual({ id: data.outputs[1].id, name: "Bee", type: "bytes" });
    const appended = taskIn(appendPort(on, "n", "outputs", { id: "z", name: "Z", type: "int" }), "n").data;
    expect(appended.inputs[3]).toMatchObject({ name: "Z", type: "int", id: expect.stringMatching(/^port-/) });
  });
});

describe("wires", () => {
  const graph = (): Graph => ({
    nodes: [task("a", [port("ai", "In", "string")], [port("ao", "Out", "int")]), task("b", [port("bi", "In", "string")], [port("bo")]), dot("d1"), dot("d2"), dot("free")],
    edges: [wire("ab", "a", "ao", "b", "bi", "both"), wire("d1d2", "d1", "dot-out", "d2", "dot-in")],
  });
  const allowed = (g: Graph, source: string, sourceHandle: string, target: string, targetHandle: string) =>
    canConnect(nodesById(g.nodes), wiresByInput(g.edges), { source, sourceHandle, target, targetHandle });

  it.each([
    ["Dot 2 into Dot 1 while Dot 1 feeds Dot 2", "d2", "dot-out", "d1", "dot-in", false],
    ["a node's output into its own input", "a", "ao", "a", "ai", false],
    ["the same output into an input again", "a", "ao", "b", "bi", false],
    ["an int output into a string input", "b", "bo", "a", "ai", true],
    ["a node into a Dot", "a", "ao", "d1", "dot-in", true],
  ])("%s", (_, source, sourceHandle, target, targetHandle, expected) => {
    expect(allowed(graph(), source, sourceHandle, target, targetHandle)).toBe(expected);
  });

  it("replaces the wire already in an input and puts the new one last", () => {
    const g = graph();
    const connected = connectWire(g, wire("new", "b", "bo", "b", "bi"));
    expect(connected).toBe(g);
    const replaced = connectWire({ ...g, nodes: [...g.nodes, task("c", [], [port("co")])] }, wire("new", "c", "co", "b", "bi"));
    expect(replaced.edges.map((entry) => entry.id)).toEqual(["d1d2", "new"]);
  });

  it("splices a free Dot into a wire, keeping the arrow; refuses a wired Dot", () => {
    const g = graph();
    const spliced = insertDotIntoWire(g, "free", "ab", "onward");
    expect(spliced.edges).toEqual([
      wire("ab", "a", "ao", "free", "dot-in", "both"),
      wire("onward", "free", "dot-out", "b", "bi", "both"),
      g.edges[1],
    ]);
    expect(insertDotIntoWire(g, "d1", "ab", "onward")).toBe(g);
    expect(hasWires(g, "d1")).toBe(true);
    expect(hasWires(g, "free")).toBe(false);
  });

  it("sets arrows only where they differ", () => {
    const g = graph();
    const set = setWireArrows(g, ["ab", "d1d2"], "both");
    expect(set.edges[0]).toBe(g.edges[0]);
    expect(set.edges[1].arrow).toBe("both");
  });
});

describe("nodes and frames", () => {
  it("collapsing a frame deselects what is nested in it at any depth; expanding changes no selection", () => {
    const graph: Graph = {
      nodes: [frame("outer"), frame("inner", { parentId: "outer", selected: true }), task("a", [], [], {}, { parentId: "inner", selected: true }), task("b", [], [], {}, { selected: true })],
      edges: [],
    };
    const collapsed = setCollapsed(graph, "outer");
    expect(collapsed.nodes.filter((node) => node.selected).map((node) => node.id)).toEqual(["b"]);
    expect(collapsed.nodes[0]).toMatchObject({ data: { collapsed: true } });
    const expanded = setCollapsed({ ...collapsed, nodes: collapsed.nodes.map((node) => ({ ...node, selected: true }) as GraphNode) }, "outer", false);
    expect(expanded.nodes.every((node) => node.selected)).toBe(true);
  });

  it("merges frame data without refitting and task data with a refit", () => {
    const graph: Graph = { nodes: [frame("f", { position: { x: 76, y: 54 }, width: 272, height: 158 }), task("a", [], [], { note: "x" }, { parentId: "f", position: { x: 24, y: 46 } })], edges: [] };
    const titled = updateFrameData(graph, "f", { title: "T" });
    expect(titled.nodes[0]).toMatchObject({ data: { title: "T", color: "#6edec4" } });
    expect(titled.nodes[1]).toBe(graph.nodes[1]);
    const grown = updateTaskData(graph, "a", (data) => ({ inputs: [...data.inputs, port("p"), port("q")], note: undefined }));
    expect("note" in taskIn(grown, "a").data).toBe(false);
    expect(grown.nodes[0]).toMatchObject({ height: 186 });
    expect(updateTaskData(graph, "f", {})).toBe(graph);
  });

  it("selects exactly the listed nodes and wires", () => {
    const graph: Graph = { nodes: [task("a", [], [], {}, { selected: true }), task("b")], edges: [{ ...wire("w", "a", "o", "b", "i"), selected: true }] };
    const result = setSelection(graph, ["b"], []);
    expect(result.nodes.map((node) => node.selected === true)).toEqual([false, true]);
    expect(result.edges[0].selected).toBe(false);
  });
});

describe("project edits", () => {
  it("stores custom colours once in lower case and leaves palette colours out", () => {
    const project = newProject();
    expect(addCustomColor(project, "#6EDEC4")).toBe(project);
    const added = addCustomColor(project, "#ABCDEF");
    expect(added.customColors).toEqual(["#abcdef"]);
    expect(addCustomColor(added, "#abcdef")).toBe(added);
    expect(removeCustomColor(added, "#ABCDEF").customColors).toEqual([]);
  });

  it("titles a new canvas with the first free number from 2", () => {
    setLanguage("en");
    const project = { ...newProject(), canvases: [2, 4].map((n) => ({ id: `c${n}`, title: `Canvas ${n}`, graph: { nodes: [], edges: [] } })) };
    expect(addCanvas(project, "new").canvases[2]).toEqual({ id: "new", title: "Canvas 3", graph: { nodes: [], edges: [] } });
    expect(addCanvas(project, "new", "Mine").canvases[2].title).toBe("Mine");
    setLanguage("zh-CN");
    expect(addCanvas(newProject(), "new").canvases[0].title).toBe("画布 2");
  });
});
