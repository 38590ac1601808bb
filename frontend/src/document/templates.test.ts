import { describe, expect, it } from "vitest";
import { packedGraph, port, project, task } from "./fixtures/build";
import { loadProject } from "./read";
import {
  assignTemplateIds,
  collectUsedTemplates,
  definitionSignature,
  mergeTemplates,
  normalizeTemplates,
  removeTemplates,
} from "./templates";
import type { NodeDefinition, Project, TaskNode, Template } from "./types";

const def = (extra: Record<string, unknown> = {}) =>
  ({ title: "T", kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [port("a", "A", "int")], outputs: [port("b", "B", "list")], ...extra }) as unknown as NodeDefinition;
const template = (id: string, extra: Record<string, unknown> = {}) => ({ ...task("x", extra).data as object, id }) as Template;
const dataOf = (graph: { nodes: unknown[] }, id: string) => (graph.nodes as TaskNode[]).find((node) => node.id === id)!.data;
const sig = definitionSignature;

describe("definitionSignature", () => {
  it.each([
    ["other port ids", def({ inputs: [port("z", "A", "int")] })],
    ["no inEqualsOut", def({ inEqualsOut: false })],
    ["no opacity", (({ opacity: _o, ...rest }) => rest)(def()) as NodeDefinition],
    ["the older dictionary spelling", def({ outputs: [port("b", "B", "dictory")] }), def({ outputs: [port("b", "B", "dictionary")] })],
    ["node state and ids", { ...def(), id: "t", groupId: "g", templateId: "t", collapsed: true, boundary: undefined } as NodeDefinition],
    ["transient keys inside a subgraph", def({ subgraph: { nodes: [{ ...task("n"), selected: true }], edges: [] } }), def({ subgraph: { nodes: [task("n")], edges: [] } })],
  ])("ignores %s", (_, left, right = def()) => {
    expect(sig(left)).toBe(sig(right));
  });

  it.each([
    ["swapped ports", def({ inputs: [port("a", "A", "int"), port("c", "C", "int")] }), def({ inputs: [port("c", "C", "int"), port("a", "A", "int")] })],
    ["an empty note", def({ note: "" }), def()],
    ["colour case", def({ color: "#AABBCC" }), def({ color: "#aabbcc" })],
    ["a resized comment", def({ kind: "comment", commentSize: { width: 300, height: 200 } }), def({ kind: "comment" })],
    ["title case", def({ title: "t" }), def()],
  ])("tells apart %s", (_, left, right) => {
    expect(sig(left)).not.toBe(sig(right));
  });

  it("fails on a definition that breaks the schema", () => {
    expect(() => sig(def({ color: "red" }))).toThrow();
  });
});

describe("assignTemplateIds", () => {
  it("links a node only when exactly one template has its title and definition", () => {
    const same = project({ templates: [template("t1"), template("t2")], nodes: [task("n", { title: "x" })] });
    expect(dataOf(loadProject(same), "n").templateId).toBeUndefined();
    const titled = project({ templates: [template("t1"), template("t2", { title: "Other" })], nodes: [task("n", { title: "x" }), task("m", { title: "Other" })] });
    const loaded = loadProject(titled);
    expect(dataOf(loaded, "n").templateId).toBe("t1");
    expect(dataOf(loaded, "m").templateId).toBe("t2");
  });

  it("keeps an existing link even when the definition no longer matches, and never links interface nodes", () => {
    const inner = packedGraph();
    (inner.nodes as Record<string, unknown>[])[0] = task("inlet", { title: "x", boundary: "input" });
    const loaded = loadProject(project({ templates: [template("t1")], nodes: [task("n", { templateId: "t1", color: "#123456" }), task("p", { subgraph: inner })] }));
    expect(dataOf(loaded, "n").templateId).toBe("t1");
    expect(dataOf(dataOf(loaded, "p").subgraph!, "inlet").templateId).toBeUndefined();
  });

  it("links inside packed nodes, canvases and template subgraphs, judging a packed node as it was read", () => {
    const inner = () => packedGraph([], [], [task("i", { title: "x" })]);
    const value = project({
      templates: [template("leaf"), template("pack", { title: "Pack", subgraph: inner() })],
      nodes: [task("p", { title: "Pack", subgraph: inner() })],
      canvases: [{ id: "c", title: "C", graph: { nodes: [task("k", { title: "x" })], edges: [] } }],
    });
    const loaded = loadProject(value);
    expect(dataOf(loaded, "p").templateId).toBe("pack");
    expect(dataOf(dataOf(loaded, "p").subgraph!, "i").templateId).toBe("leaf");
    expect(dataOf(loaded.templates[1].subgraph!, "i").templateId).toBe("leaf");
    expect(dataOf(loaded.canvases[0].graph, "k").templateId).toBe("leaf");
  });

  it("returns the project itself without templates, else a new one with every node copied", () => {
    const bare = loadProject(project({ nodes: [task("n")] }));
    expect(assignTemplateIds(bare)).toBe(bare);
    const withTemplate: Project = { ...bare, templates: [template("t", { title: "Nothing alike" })] };
    const assigned = assignTemplateIds(withTemplate);
    expect(assigned).not.toBe(withTemplate);
    expect(assigned.nodes[0]).not.toBe(withTemplate.nodes[0]);
    expect(assigned.nodes[0]).toEqual(withTemplate.nodes[0]);
  });
});

describe("normalizeTemplates", () => {
  const load = (value: Record<string, unknown>) => loadProject(project(value), { requireEmbeddedTemplates: false });

  it("drops templates with built-in ids and unlinks their nodes", () => {
    const result = normalizeTemplates(load({ templates: [template("table", { kind: "table", table: { showTitle: true, rows: 1, columns: 1, rowHeights: [], columnWidths: [], cells: [] } })], nodes: [task("n", { templateId: "table", title: "Z" })] }));
    expect(result.templates).toEqual([]);
    expect(dataOf(result, "n")).not.toHaveProperty("templateId");
  });

  it.each([
    [{ id: "g", title: "Shapes", path: "Basic/Shapes" }],
    [{ id: "g", title: "basic" }],
  ])("removes the built-in library group %j and frees its templates", (group) => {
    const result = normalizeTemplates(load({ libraryGroups: [group, { id: "h", title: "Mine" }], templates: [template("t", { groupId: "g" }), template("u", { groupId: "h", title: "U" })] }));
    expect(result.libraryGroups).toEqual([{ id: "h", title: "Mine" }]);
    expect(result.templates.map((entry) => [entry.id, entry.groupId])).toEqual([["t", undefined], ["u", "h"]]);
    expect(result.templates[0]).not.toHaveProperty("groupId");
  });

  it("rebuilds a dangling reference last, from its first instance, without a group; keeps unused templates", () => {
    const result = normalizeTemplates(
      load({ templates: [template("kept", { title: "Kept" })], nodes: [task("n", { templateId: "gone", title: "First", collapsed: true }), task("m", { templateId: "gone", title: "Second" })] }),
    );
    expect(result.templates.map((entry) => entry.id)).toEqual(["kept", "gone"]);
    expect(result.templates[1]).toMatchObject({ title: "First", id: "gone" });
    expect(result.templates[1]).not.toHaveProperty("collapsed");
    expect(result.templates[1]).not.toHaveProperty("groupId");
  });

  it("always returns a new project", () => {
    const loaded = load({});
    expect(normalizeTemplates(loaded)).not.toBe(loaded);
  });
});

describe("collectUsedTemplates, removeTemplates, mergeTemplates", () => {
  it("collects only used templates, through template subgraphs, with their groups", () => {
    const loaded = loadProject(
      project({
        libraryGroups: [{ id: "g1", title: "One" }, { id: "g2", title: "Two" }],
        templates: [
          template("unused", { title: "U", groupId: "g1" }),
          template("leaf", { title: "Leaf", groupId: "g2" }),
          template("pack", { title: "Pack", subgraph: packedGraph([], [], [task("i", { title: "Leaf", templateId: "leaf" })]) }),
        ],
        nodes: [task("n", { title: "Pack", templateId: "pack", subgraph: packedGraph() })],
      }),
    );
    const used = collectUsedTemplates(loaded, [loaded]);
    expect(used.templates.map((entry) => entry.id)).toEqual(["leaf", "pack"]);
    expect(used.libraryGroups.map((group) => group.id)).toEqual(["g2"]);
  });

  it("removes nothing for an empty set and unlinks removed templates' nodes at any depth", () => {
    const loaded = loadProject(project({ templates: [template("t")], nodes: [task("p", { subgraph: packedGraph([], [], [task("i", { templateId: "t" })]) })] }));
    expect(removeTemplates(loaded, [])).toBe(loaded);
    const removed = removeTemplates(loaded, ["t"]);
    expect(removed.templates).toEqual([]);
    expect(dataOf(dataOf(removed, "p").subgraph!, "i")).not.toHaveProperty("templateId");
  });

  it("merges the first of each new id and always makes a new project", () => {
    const loaded = loadProject(project({ templates: [template("a")] }));
    const merged = mergeTemplates(loaded, { templates: [template("a", { title: "X" }), template("b"), template("b", { title: "Y" })], libraryGroups: [{ id: "g", title: "G" }] });
    expect(merged.templates.map((entry) => [entry.id, entry.title])).toEqual([["a", "x"], ["b", "x"]]);
    expect(merged.libraryGroups).toEqual([{ id: "g", title: "G" }]);
    expect(mergeTemplates(loaded, { templates: [], libraryGroups: [] })).not.toBe(loaded);
  });
});
