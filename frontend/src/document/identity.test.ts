// Identity is the change signal: refusals and no-ops return their argument
// itself, the always-new operations a new object, at every kind of location.
import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { alignSelection, moveNodes, nudgeSelection, removeNodes, removeSelection } from "./arrange";
import { builtinDefinitions, localizeBuiltin } from "./builtins";
import { applyPaste, createClipboard } from "./clipboard";
import { editAtPath, type GraphEdit } from "./editPath";
import { canvasContent, editingProject, independentLocation, nestedLocation } from "./fixtures/editing";
import { fitFrames } from "./frameFit";
import { propagateDotTypes } from "./graphRules";
import { graphAtLocation, mainLocation, renameLocation, updateAtLocation, type CanvasLocation } from "./locations";
import { dropIntoFrames, groupSelectedNodes, setFrameMember } from "./membership";
import { setCollapsed, setSelection, updateFrameData, updateTaskData } from "./nodeEdits";
import { packSelectedNodes } from "./packing";
import { appendPort, editPort, movePort } from "./portEdits";
import { setInEqualsOut } from "./portLists";
import { uniquePortNames } from "./ports";
import { addCanvas, addCustomColor, removeCustomColor } from "./projectEdits";
import { createTable, resizeTableLine, setTableCell } from "./table";
import { removeTemplates } from "./templates";
import type { Graph, GraphNode, TaskNode } from "./types";
import { connectWire, insertDotIntoWire, setWireArrows } from "./wireEdits";

afterEach(() => setLanguage("zh-CN"));

const locations: [string, CanvasLocation][] = [
  ["the main canvas", mainLocation],
  ["an independent canvas", independentLocation],
  ["a canvas nested in a packed node", nestedLocation],
];

/** A node-list operation as an edit: the graph itself when the list stays the same. */
const onNodes =
  (operation: (nodes: GraphNode[]) => GraphNode[]): GraphEdit =>
  (graph) => {
    const nodes = operation(graph.nodes);
    return nodes === graph.nodes ? graph : { nodes };
  };

const link = (id: string, source: string, sourceHandle: string, target: string, targetHandle: string) =>
  ({ id, source, sourceHandle, target, targetHandle, arrow: "forward" }) as const;

type Case = [name: string, edit: GraphEdit, prepare?: GraphEdit];

const selectOnly = (...ids: string[]): GraphEdit => (graph) => setSelection(graph, ids, []);

const sameCases: Case[] = [
  ["setCollapsed of a missing node", (g) => setCollapsed(g, "missing")],
  ["setCollapsed of a Dot", (g) => setCollapsed(g, "d", true)],
  ["setCollapsed to the current state", (g) => setCollapsed(g, "b", false)],
  ["movePort on a frame", (g) => movePort(g, "f", "inputs", "x", 0)],
  ["movePort of a missing port", (g) => movePort(g, "b", "inputs", "missing", 0)],
  ["movePort below the list", (g) => movePort(g, "b", "inputs", "b-in1", -1)],
  ["movePort beyond the list", (g) => movePort(g, "b", "inputs", "b-in1", 2)],
  ["movePort to its own index", (g) => movePort(g, "b", "inputs", "b-in2", 1)],
  ["editPort on a comment", (g) => editPort(g, "n", "inputs", "comment-in", { name: "x" })],
  ["editPort retyping a packed node's port", (g) => editPort(g, "q", "inputs", "q-in", { type: "int" })],
  ["editPort deleting a packed node's port", (g) => editPort(g, "q", "inputs", "q-in", null)],
  ["editPort of a missing port", (g) => editPort(g, "b", "inputs", "missing", { name: "x" })],
  ["editPort to another port's name", (g) => editPort(g, "b", "inputs", "b-in1", { name: "In 2" })],
  ["appendPort on a packed node", (g) => appendPort(g, "q", "inputs", { id: "new", type: "int" })],
  ["appendPort on a comment", (g) => appendPort(g, "n", "inputs", { id: "new", type: "int" })],
  ["appendPort with a used id", (g) => appendPort(g, "b", "inputs", { id: "b-out", type: "int" })],
  ["appendPort with a taken name", (g) => appendPort(g, "b", "inputs", { id: "new", name: "In 1", type: "int" })],
  ["connectWire into its own node", (g) => connectWire(g, link("w9", "b", "b-out", "b", "b-in2"))],
  ["connectWire the same connection again", (g) => connectWire(g, link("w9", "a", "a-out", "b", "b-in1"))],
  ["connectWire with a used id", (g) => connectWire(g, link("w1", "a", "a-out", "b", "b-in2"))],
  ["insertDotIntoWire of a non-Dot", (g) => insertDotIntoWire(g, "b", "w1", "w9")],
  ["insertDotIntoWire of a missing wire", (g) => insertDotIntoWire(g, "d", "missing", "w9")],
  ["insertDotIntoWire with a used id", (g) => insertDotIntoWire(g, "d", "w1", "w2")],
  ["insertDotIntoWire of a wired Dot", (g) => insertDotIntoWire(g, "d", "w1", "w9"), (g) => connectWire(g, link("w8", "c", "c-y", "d", "dot-in"))],
  ["setWireArrows without a change", (g) => setWireArrows(g, ["w1", "w2", "missing"], "forward")],
  ["fitFrames of a fitted list", onNodes((nodes) => fitFrames(nodes))],
  ["fitFrames preview of a fitted list", onNodes((nodes) => fitFrames(nodes, true))],
  ["setFrameMember closing a cycle", onNodes((nodes) => setFrameMember(nodes, "inner", "outer", true))],
  ["setFrameMember adding a direct member", onNodes((nodes) => setFrameMember(nodes, "f", "a", true))],
  ["setFrameMember removing a non-member", onNodes((nodes) => setFrameMember(nodes, "f", "b", false))],
  ["alignSelection of one task node", (g) => alignSelection(g, "left"), selectOnly("a", "f")],
  ["alignSelection already aligned", (g) => alignSelection(g, "top")],
  ["packSelectedNodes of one task node", (g) => packSelectedNodes(g, "packed"), selectOnly("f")],
  ["editAtPath with an edit that changes nothing", (g) => editAtPath(g, [], (inner) => inner)],
  ["editAtPath through a node that is not packed", (g) => editAtPath(g, ["b", "x"], () => ({ nodes: [] }))],
  ["propagateDotTypes of settled types", (g) => propagateDotTypes(g)],
];

const newCases: Case[] = [
  ["setSelection of the current selection", (g) => setSelection(g, ["a", "b"], [])],
  ["updateTaskData with an empty patch", (g) => updateTaskData(g, "b", {})],
  ["updateFrameData", (g) => updateFrameData(g, "f", {})],
  ["setCollapsed toggling", (g) => setCollapsed(g, "f")],
  ["movePort", (g) => movePort(g, "b", "inputs", "b-in2", 0)],
  ["editPort renaming to its own name", (g) => editPort(g, "b", "inputs", "b-in1", { name: "In 1" })],
  ["appendPort", (g) => appendPort(g, "b", "outputs", { id: "new", type: "int" })],
  ["connectWire", (g) => connectWire(g, link("w9", "a", "a-out", "b", "b-in2"))],
  ["insertDotIntoWire", (g) => insertDotIntoWire(g, "d", "w1", "w9")],
  ["setWireArrows", (g) => setWireArrows(g, ["w1"], "both")],
  ["groupSelectedNodes", onNodes((nodes) => groupSelectedNodes(nodes, { x: 0, y: 0 }, "group-new"))],
  ["setFrameMember", onNodes((nodes) => setFrameMember(nodes, "f", "b", true))],
  ["dropIntoFrames without a change", onNodes((nodes) => dropIntoFrames(nodes, []))],
  ["removeNodes of nothing", (g) => removeNodes(g, [])],
  ["removeSelection of nothing", (g) => removeSelection(g), selectOnly()],
  ["moveNodes by zero", (g) => moveNodes(g, ["a"], { x: 0, y: 0 })],
  ["moveNodes by zero with reparenting", (g) => moveNodes(g, ["a"], { x: 0, y: 0 }, true)],
  ["nudgeSelection by zero", (g) => nudgeSelection(g, { x: 0, y: 0 })],
  ["alignSelection", (g) => alignSelection(g, "left")],
  ["packSelectedNodes", (g) => packSelectedNodes(g, "packed")],
];

describe.each(locations)("at %s", (_, location) => {
  const base = editingProject();

  it("starts from fitted frames and settled types", () => {
    const graph = graphAtLocation(base, location)!;
    expect(fitFrames(graph.nodes)).toBe(graph.nodes);
    expect(propagateDotTypes(graph)).toBe(graph);
  });

  it.each(sameCases)("%s returns the very same project", (_, edit, prepare) => {
    const start = prepare ? updateAtLocation(base, location, prepare) : base;
    const graph = graphAtLocation(start, location)!;
    expect(edit(graph)).toBe(graph);
    expect(updateAtLocation(start, location, edit)).toBe(start);
  });

  it.each(newCases)("%s returns a new project", (_, edit, prepare) => {
    const start = prepare ? updateAtLocation(base, location, prepare) : base;
    const graph = graphAtLocation(start, location)!;
    expect(edit(graph)).not.toBe(graph);
    const result = updateAtLocation(start, location, edit);
    expect(result).not.toBe(start);
    expect(result).toMatchObject({ name: "Editing", templates: start.templates });
  });

  it("keeps the identity of nodes and wires whose selection does not change", () => {
    const graph = graphAtLocation(base, location)!;
    const result = setSelection(graph, ["a", "c"], ["w2"]);
    const before = new Map(graph.nodes.map((node) => [node.id, node]));
    for (const node of result.nodes) {
      if (node.id === "b" || node.id === "c") expect(node).not.toBe(before.get(node.id));
      else expect(node).toBe(before.get(node.id));
    }
    expect(result.edges[0]).toBe(graph.edges[0]);
    expect(result.edges[1]).toMatchObject({ id: "w2", selected: true });
  });
});

describe("identity of project and data operations", () => {
  const base = editingProject();
  const task = (graph: Graph, id: string) => graph.nodes.find((node) => node.id === id) as TaskNode;

  const coloured = { ...base, customColors: ["#abcdef"] };
  it.each([
    ["addCustomColor of a palette colour in capitals", base, () => addCustomColor(base, "#6EDEC4")],
    ["addCustomColor of a present colour", coloured, () => addCustomColor(coloured, "#ABCDEF")],
    ["removeCustomColor of an absent colour", base, () => removeCustomColor(base, "#abcdef")],
    ["renameLocation to blanks", base, () => renameLocation(base, mainLocation, "   ")],
    ["renameLocation to the current title", base, () => renameLocation(base, independentLocation, " Side ")],
    ["renameLocation of a missing canvas", base, () => renameLocation(base, { canvasId: "gone", path: [] }, "New")],
    ["updateAtLocation of a missing canvas", base, () => updateAtLocation(base, { canvasId: "gone", path: [] }, () => ({ nodes: [] }))],
    ["updateAtLocation through a missing packed node", base, () => updateAtLocation(base, { path: ["gone"] }, () => ({ nodes: [] }))],
    ["removeTemplates of no ids", base, () => removeTemplates(base, [])],
  ])("%s returns the very same project", (_, input, run) => {
    expect(run()).toBe(input);
  });

  it("returns the same project for a paste refused as a cut into itself or without a target", () => {
    const holderSelected = updateAtLocation(base, mainLocation, (graph) => setSelection(graph, ["holder"], []));
    const cut = createClipboard(holderSelected, holderSelected, mainLocation, true)!;
    expect(applyPaste(holderSelected, nestedLocation, cut, { x: 0, y: 0 })).toBe(holderSelected);
    expect(applyPaste(holderSelected, { canvasId: "gone", path: [] }, cut, { x: 0, y: 0 })).toBe(holderSelected);
  });

  it("returns the same value for settled data, ports, tables and built-ins", () => {
    const c = task(base, "c");
    expect(setInEqualsOut(c.data, true)).toBe(c.data);
    const ports = task(base, "b").data.inputs;
    expect(uniquePortNames(ports)).toBe(ports);
    const table = createTable();
    expect(resizeTableLine(table, "row", 0, 32)).toBe(table);
    expect(resizeTableLine(table, "column", 7, 300)).toBe(table);
    expect(setTableCell(table, 0, 0, "")).toBe(table);
    expect(setTableCell(table, 5, 0, "x")).toBe(table);
    setLanguage("en");
    const filter = builtinDefinitions.find((definition) => definition.id === "filter")!;
    expect(localizeBuiltin(filter)).toBe(filter);
    setLanguage("zh-CN");
    for (const id of ["comment", "dot"]) {
      const definition = builtinDefinitions.find((candidate) => candidate.id === id)!;
      expect(localizeBuiltin(definition)).toBe(definition);
    }
  });

  it("always makes a new project for a new canvas and a new colour", () => {
    expect(addCanvas(base, "canvas-2")).not.toBe(base);
    expect(addCustomColor(base, "#ABCDEF").customColors).toEqual(["#abcdef"]);
    expect(canvasContent().nodes).toHaveLength(9);
  });
});
