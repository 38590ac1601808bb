import { describe, expect, it } from "vitest";
import { applyPaste, createClipboard, extractFragment, isCutIntoItself, pasteDisplacement, type ClipboardPayload } from "./clipboard";
import { absolutePosition, nodesById } from "./positions";
import { frame, packedGraph, port, project, task, wire } from "./fixtures/build";
import { graphAtLocation, mainLocation, updateAtLocation, type CanvasLocation } from "./locations";
import { setSelection } from "./nodeEdits";
import { findPresetConflicts, matchPorts, presetConflictNames, replaceConflictingPresets } from "./presetConflicts";
import { loadProject } from "./read";
import type { Graph, Project, TaskNode, Template } from "./types";
import { serializeProject } from "./write";

const side: CanvasLocation = { canvasId: "side", path: [] };
const inside: CanvasLocation = { path: ["p"] };

const preset = (id: string, title: string, color = "#6edec4") => ({
  id,
  title,
  kind: "io",
  color,
  opacity: 1,
  glyph: "box",
  inputs: [port("in", "In")],
  outputs: [port("out", "Out")],
});

/** Main: frame f with a (preset "t1") and b, c outside, p a packed node; a -> b -> c. Canvas "side" is empty. */
function clipboardProject(): Project {
  return loadProject(
    project({
      nodes: [
        frame("f", { position: { x: 76, y: 54 }, width: 272, height: 158 }),
        task("a", { title: "A", inputs: [port("a-in")], outputs: [port("a-out")], templateId: "t1" }, { parentId: "f", position: { x: 24, y: 46 } }),
        task("b", { inputs: [port("b-in")], outputs: [port("b-out")] }, { position: { x: 400, y: 100 } }),
        task("c", { inputs: [port("c-in")], outputs: [] }, { position: { x: 800, y: 100 } }),
        task("p", { inputs: [], outputs: [], subgraph: packedGraph() }, { position: { x: 0, y: 500 } }),
      ],
      edges: [wire("ab", "a", "a-out", "b", "b-in"), wire("bc", "b", "b-out", "c", "c-in")],
      templates: [{ ...preset("t1", "A"), inputs: [port("a-in")], outputs: [port("a-out")] }],
      canvases: [{ id: "side", title: "Side", graph: { nodes: [], edges: [] } }],
    }),
  );
}

const select = (value: Project, location: CanvasLocation, ids: string[]) => updateAtLocation(value, location, (graph) => setSelection(graph, ids, []));
const graphAt = (value: Project, location: CanvasLocation) => graphAtLocation(value, location)!;
const abs = (graph: Graph, id: string) => absolutePosition(graph.nodes.find((node) => node.id === id)!, nodesById(graph.nodes));
const pasted = (graph: Graph) => graph.nodes.filter((node) => node.selected);

/** A paste as the shell does it: placement, paste, then the payload's count and cut state. */
function paste(value: Project, target: CanvasLocation, payload: ClipboardPayload, center?: { x: number; y: number }): [Project, ClipboardPayload] {
  const result = applyPaste(value, target, payload, pasteDisplacement(value, target, payload, center));
  const { cutIds: _cut, ...rest } = payload;
  return [result, { ...rest, pasteCount: payload.pasteCount + 1 }];
}

describe("copy", () => {
  it("copies nothing without a selection or with only interface nodes", () => {
    const value = clipboardProject();
    expect(createClipboard(value, value, mainLocation, false)).toBeUndefined();
    const boundary = select(value, inside, ["inlet", "outlet"]);
    expect(createClipboard(boundary, graphAt(boundary, inside), inside, false)).toBeUndefined();
  });

  it("copies a frame with its members, a member alone at its absolute position, and only inner wires", () => {
    const value = select(clipboardProject(), mainLocation, ["f", "b"]);
    const payload = createClipboard(value, value, mainLocation, false)!;
    expect(payload.fragment.nodes.map((node) => node.id)).toEqual(["f", "a", "b"]);
    expect(payload.fragment.edges.map((edge) => edge.id)).toEqual(["ab"]);
    expect(payload.fragment.nodes.every((node) => !("selected" in node))).toBe(true);
    expect(payload.templates.templates.map((template) => template.id)).toEqual(["t1"]);
    expect(payload).toMatchObject({ source: mainLocation, pasteCount: 0 });
    expect("cutIds" in payload).toBe(false);
    const member = extractFragment(value, new Set(["a"]));
    expect(member.nodes[0]).toMatchObject({ id: "a", position: { x: 100, y: 100 } });
    expect("parentId" in member.nodes[0]).toBe(false);
  });

  it("pastes twice on the same canvas at +28 and +56, with new ids, selected alone", () => {
    const value = select(clipboardProject(), mainLocation, ["b", "c"]);
    let payload = createClipboard(value, value, mainLocation, false)!;
    let result: Project;
    [result, payload] = paste(value, mainLocation, payload);
    const first = pasted(result);
    expect(first.map((node) => node.position)).toEqual([{ x: 428, y: 128 }, { x: 828, y: 128 }]);
    expect(first.every((node) => /^node-[0-9a-f]{32}$/.test(node.id))).toBe(true);
    expect(result.nodes.filter((node) => !node.selected)).toHaveLength(5);
    const newWire = result.edges[2];
    expect(newWire).toMatchObject({ id: expect.stringMatching(/^link-/), source: first[0].id, target: first[1].id, sourceHandle: "b-out", targetHandle: "c-in", selected: false });
    [result] = paste(result, mainLocation, payload);
    expect(pasted(result).map((node) => node.position)).toEqual([{ x: 456, y: 156 }, { x: 856, y: 156 }]);
    expect(result.templates).toEqual(value.templates);
  });

  it("centres the first paste on another canvas and moves the second by 28", () => {
    const value = select(clipboardProject(), mainLocation, ["b", "c"]);
    let payload = createClipboard(value, value, mainLocation, false)!;
    let result: Project;
    [result, payload] = paste(value, side, payload, { x: 1000, y: 1000 });
    // The box is 624 x 88: centred at (1000, 1000).
    expect(pasted(graphAt(result, side)).map((node) => node.position)).toEqual([{ x: 688, y: 956 }, { x: 1088, y: 956 }]);
    [result] = paste(result, side, payload, { x: 1000, y: 1000 });
    expect(pasted(graphAt(result, side)).map((node) => node.position)).toEqual([{ x: 716, y: 984 }, { x: 1116, y: 984 }]);
    const fallback = applyPaste(value, side, payload, pasteDisplacement(value, side, { ...payload, pasteCount: 0 }));
    expect(graphAt(fallback, side).nodes[0].position).toEqual({ x: 30, y: 80 });
  });

  it("pastes a frame with its members, members relative to the new frame", () => {
    const value = select(clipboardProject(), mainLocation, ["f"]);
    const payload = createClipboard(value, value, mainLocation, false)!;
    const [result] = paste(value, side, payload, { x: 500, y: 500 });
    const graph = graphAt(result, side);
    const [newFrame, member] = graph.nodes;
    expect(newFrame.id).toMatch(/^group-/);
    expect(member).toMatchObject({ parentId: newFrame.id, position: { x: 24, y: 46 }, selected: true });
  });
});

describe("cut", () => {
  it("moves the cut nodes on their own canvas, then pastes a copy 56 from where they were", () => {
    const value = select(clipboardProject(), mainLocation, ["b"]);
    let payload = createClipboard(value, value, mainLocation, true)!;
    let result: Project;
    [result, payload] = paste(value, mainLocation, payload);
    expect(result.nodes.find((node) => node.id === "b")).toMatchObject({ position: { x: 428, y: 128 }, selected: true });
    expect(result.nodes).toHaveLength(5);
    [result] = paste(result, mainLocation, payload);
    const copy = pasted(result);
    expect(copy).toHaveLength(1);
    expect(copy[0]).toMatchObject({ id: expect.stringMatching(/^node-/), position: { x: 456, y: 156 } });
  });

  it("takes cut nodes to another canvas with new ids, dropping the wires across the border", () => {
    const value = select(clipboardProject(), mainLocation, ["f", "b"]);
    const payload = createClipboard(value, value, mainLocation, true)!;
    const [result] = paste(value, side, payload, { x: 0, y: 0 });
    expect(result.nodes.map((node) => node.id)).toEqual(["c", "p"]);
    expect(result.edges).toEqual([]);
    const moved = graphAt(result, side);
    expect(moved.nodes.map((node) => node.id.split("-")[0])).toEqual(["group", "node", "node"]);
    expect(moved.edges).toHaveLength(1);
    expect(result.templates).toBe(value.templates);
  });

  it("pastes a copy of the stored fragment after the cut nodes were deleted", () => {
    const value = select(clipboardProject(), mainLocation, ["b"]);
    const payload = createClipboard(value, value, mainLocation, true)!;
    const deleted = updateAtLocation(value, mainLocation, (graph) => ({ nodes: graph.nodes.filter((node) => node.id !== "b") }));
    const [result] = paste(deleted, mainLocation, payload);
    expect(pasted(result)[0]).toMatchObject({ id: expect.stringMatching(/^node-/), position: { x: 428, y: 128 } });
  });

  it("leaves the project identical for a packed node cut into its own inner canvas", () => {
    const value = select(clipboardProject(), mainLocation, ["p"]);
    const payload = createClipboard(value, value, mainLocation, true)!;
    expect(isCutIntoItself(payload, inside)).toBe(true);
    expect(isCutIntoItself(payload, { path: ["p", "deeper"] })).toBe(true);
    expect(isCutIntoItself(payload, mainLocation)).toBe(false);
    expect(isCutIntoItself(payload, { canvasId: "side", path: ["p"] })).toBe(false);
    expect(applyPaste(value, inside, payload, { x: 0, y: 0 })).toBe(value);
  });
});

describe("presets in pastes", () => {
  it("gives a conflicting preset a new id used by the pasted instances only", () => {
    const value = select(clipboardProject(), mainLocation, ["a"]);
    const payload = createClipboard(value, value, mainLocation, false)!;
    const other = loadProject(project({ templates: [{ ...preset("t1", "A", "#123456") }], nodes: [task("own", { ...preset("t1", "A", "#123456"), templateId: "t1" })] }));
    const [result] = paste(other, mainLocation, payload, { x: 0, y: 0 });
    expect(result.templates.map((template) => template.id)).toEqual(["t1", expect.stringMatching(/^template-/)]);
    const pastedNode = pasted(result)[0] as TaskNode;
    expect(pastedNode.data.templateId).toBe(result.templates[1].id);
    expect((result.nodes.find((node) => node.id === "own") as TaskNode).data.templateId).toBe("t1");
    expect(result.templates[0]).toBe(other.templates[0]);
    expect(() => serializeProject(result)).not.toThrow();
  });

  it("adds nothing for a same-id preset with the same definition", () => {
    const value = select(clipboardProject(), mainLocation, ["a"]);
    const payload = createClipboard(value, value, mainLocation, false)!;
    const [result] = paste(value, side, payload, { x: 0, y: 0 });
    expect(result.templates).toEqual(value.templates);
    expect((pasted(graphAt(result, side))[0] as TaskNode).data.templateId).toBe("t1");
  });
});

describe("preset conflicts", () => {
  const library = (overrides: Partial<Template> = {}) => ({ ...preset("lib-1", "A"), inputs: [port("n1", "a-in")], outputs: [port("n2", "Renamed")], ...overrides }) as Template;

  it("finds conflicts by id, else by title, and names them", () => {
    const value = clipboardProject();
    expect(findPresetConflicts(value, [])).toEqual([]);
    const byTitle = findPresetConflicts(value, [library({ title: " a " })]);
    expect(byTitle).toHaveLength(1);
    expect(findPresetConflicts(value, [library({ id: "t1", title: "Other" }), library({ id: "t1", title: "Z", inputs: [port("x", "a-in")], outputs: [port("y", "a-out")] })])).toHaveLength(1);
    expect(presetConflictNames([...byTitle, { ...byTitle[0], embedded: { ...byTitle[0].embedded, title: "" } }])).toBe("A、t1");
  });

  it("matches ports by id, then name and type, then name", () => {
    const map = matchPorts([port("a", "X", "int"), port("b", "Y", "string")], [port("c", "Y", "int"), port("d", "X", "int")]);
    expect([...map]).toEqual([["a", "d"], ["b", "c"]]);
    expect([...matchPorts([port("same", "Q")], [port("other", "Q"), port("same", "Z")])]).toEqual([["same", "same"]]);
  });

  it("replaces instances, keeps their place, and counts the wires at vanished ports", () => {
    const value = clipboardProject();
    const conflicts = findPresetConflicts(value, [library()]);
    const { project: replaced, removedEdges } = replaceConflictingPresets(value, conflicts);
    expect(removedEdges).toBe(1);
    const node = replaced.nodes.find((entry) => entry.id === "a") as TaskNode;
    expect(node).toMatchObject({ parentId: "f", position: { x: 24, y: 46 }, data: { templateId: "lib-1", collapsed: false } });
    expect(node.data.outputs.map((entry) => entry.name)).toEqual(["Renamed"]);
    expect(replaced.edges.map((entry) => entry.id)).toEqual(["bc"]);
    expect(replaced.templates.map((template) => template.id)).toEqual(["lib-1"]);
  });
});
