import { describe, expect, it } from "vitest";
import { frame, project, task } from "./fixtures/build";
import { parseProjectValue } from "./parse";
import { colorSchema, frameNodeSchema, idSchema, projectSchema, tableSchema, taskNodeSchema, viewportSchema } from "./schema";
import type { FrameNode, Project, TaskNode } from "./types";

const parsed = (value: unknown): Project => {
  const result = parseProjectValue(value);
  if (!result.success) throw new Error(JSON.stringify(result.issues));
  return result.data;
};

describe("scalar rules", () => {
  it.each([
    ["Node_1-x", true],
    ["__proto__", true],
    ["node.1", false],
    ["a b", false],
    ["", false],
  ])("id %j valid: %s", (id, valid) => {
    expect(idSchema.safeParse(id).success).toBe(valid);
  });

  it.each([
    ["#AABBCC", true],
    ["#a0b1c2", true],
    ["#abc", false],
    ["AABBCC", false],
    ["#AABBCG", false],
  ])("colour %j valid: %s", (color, valid) => {
    expect(colorSchema.safeParse(color).success).toBe(valid);
  });

  it.each([
    [0.12, true],
    [3, true],
    [0.11, false],
    [3.5, false],
  ])("zoom %s valid: %s", (zoom, valid) => {
    expect(viewportSchema.safeParse({ x: 0, y: 0, zoom }).success).toBe(valid);
  });
});

describe("records", () => {
  it("drops unlisted keys of open records and refuses them in closed ones", () => {
    const node = taskNodeSchema.parse({ ...task("a"), selected: true, extra: 1 });
    expect(node).not.toHaveProperty("selected");
    expect(node).not.toHaveProperty("extra");
    const table = { showTitle: true, rows: 1, columns: 1, rowHeights: [], columnWidths: [], cells: [] };
    expect(tableSchema.safeParse(table).success).toBe(true);
    expect(tableSchema.safeParse({ ...table, extra: 1 }).success).toBe(false);
  });

  it("fills defaults and never takes null for a value", () => {
    const framed = frameNodeSchema.parse(frame("f")) as FrameNode;
    expect(framed.data).toEqual({ title: "f", color: "#6edec4", opacity: 1, collapsed: false, manualSize: false });
    expect(frameNodeSchema.safeParse(frame("f", { parentId: null })).success).toBe(false);
    expect(taskNodeSchema.safeParse(task("a", { note: null })).success).toBe(false);
    expect(taskNodeSchema.safeParse(task("a", { opacity: null })).success).toBe(false);
  });

  it("holds keys in schema order whatever the input order", () => {
    const shuffled = { data: { outputs: [], inputs: [], collapsed: true, color: "#123456", glyph: "box", title: "T" }, position: { y: 1, x: 2 }, type: "task", id: "a" };
    const node = taskNodeSchema.parse(shuffled) as TaskNode;
    expect(Object.keys(node)).toEqual(["id", "type", "position", "data"]);
    expect(Object.keys(node.position)).toEqual(["x", "y"]);
    expect(Object.keys(node.data)).toEqual(["format", "version", "title", "kind", "color", "opacity", "glyph", "inputs", "outputs", "collapsed"]);
  });

  it("refuses table lists longer than the limit before reading their elements", () => {
    const table = { showTitle: true, rows: 1, columns: 1, rowHeights: [], columnWidths: [], cells: [new Array(10001).fill(1)] };
    const result = tableSchema.safeParse(table);
    expect(result.success).toBe(false);
    expect(result.error?.issues).toHaveLength(1);
    expect(tableSchema.safeParse({ ...table, cells: [new Array(10000).fill("")] }).success).toBe(true);
  });

  it.each([
    ["rows 0", { rows: 0 }],
    ["rows 10001", { rows: 10001 }],
    ["rows 1.5", { rows: 1.5 }],
    ["a row of 21", { rowHeights: [21] }],
    ["a column of 71", { columnWidths: [71] }],
  ])("refuses a table with %s", (_, change) => {
    expect(tableSchema.safeParse({ showTitle: true, rows: 1, columns: 1, rowHeights: [], columnWidths: [], cells: [], ...change }).success).toBe(false);
  });
});

describe("project parsing", () => {
  it("needs templates, and reads the other lists as empty", () => {
    const { templates: _t, ...withoutTemplates } = project();
    expect(projectSchema.safeParse(withoutTemplates).success).toBe(false);
    expect(parsed(project())).toMatchObject({ templates: [], libraryGroups: [], customColors: [], canvases: [] });
  });

  it("normalises custom colours but keeps node colours as written", () => {
    const result = parsed(project({ customColors: ["#AABBCC", "#aabbcc", "#6EDEC4", "#123456"], nodes: [task("a", { color: "#AABBCC" })] }));
    expect(result.customColors).toEqual(["#aabbcc", "#123456"]);
    expect((result.nodes[0] as TaskNode).data.color).toBe("#AABBCC");
  });

  it("trims canvas titles and refuses blank ones", () => {
    const canvas = (title: string) => ({ id: "c", title, graph: { title, nodes: [], edges: [] } });
    const result = parsed(project({ title: "  Main  ", canvases: [canvas(" Two ")] }));
    expect(result.title).toBe("Main");
    expect(result.canvases[0].title).toBe("Two");
    expect(result.canvases[0].graph.title).toBe("Two");
    expect(parseProjectValue(project({ canvases: [canvas("   ")] })).success).toBe(false);
  });

  it("normalises definitions on every canvas and at every depth", () => {
    const table = { showTitle: false, rows: 3, columns: 3, rowHeights: [40], columnWidths: [], cells: [] };
    const tableNode = task("t", { kind: "table", table });
    const inner = { nodes: [tableNode], edges: [] };
    const result = parsed(project({ nodes: [task("p", { subgraph: inner })], canvases: [{ id: "c", title: "C", graph: { nodes: [tableNode], edges: [] } }] }));
    const innerData = ((result.nodes[0] as TaskNode).data.subgraph!.nodes[0] as TaskNode).data;
    expect(innerData.tableSize).toEqual({ width: 332, height: 150 });
    expect((result.canvases[0].graph.nodes[0] as TaskNode).data.tableSize).toEqual({ width: 332, height: 150 });
  });

  it("collects every issue in walking order with whether a value was outside a fixed choice", () => {
    const result = parseProjectValue(project({ nodes: [task("a", { color: "red" }), task("b", { kind: "shape" }), task("c", { format: "x" })] }));
    expect(result.success).toBe(false);
    if (result.success) return;
    expect(result.issues.map((issue) => [issue.path.join("."), issue.notAllowed])).toEqual([
      ["nodes.0.data.color", false],
      ["nodes.1.data.kind", true],
      ["nodes.2.data.format", true],
    ]);
    expect(result.issues[1].message).toBe("不支持的节点类型 ");
    expect(result.issues[2].message).toBe("文件不是 Vellicor 节点。");
  });
});
