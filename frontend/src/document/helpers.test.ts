import { describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { newId } from "./ids";
import { versionErrorMessage } from "./messages";
import { fittedTableSize, normalizeCustomColors, normalizeDefinition } from "./normalize";
import { fixedPortsOf, hasEditablePorts, isPortNameTaken, nextFreeName, supportsInEqualsOut, uniquePortNames } from "./ports";
import { frameTitle, ioNodeHeight, isDot, nodeSize, nodeTitle } from "./sizes";
import { createTable, resizeTableLine, setTableCell, tableLineSizes } from "./table";
import type { FrameNode, NodeDefinition, Port, TaskNode, TaskNodeData } from "./types";

const ports = (...names: string[]): Port[] => names.map((name, index) => ({ id: "p" + index, name, type: "int" }));
const definition = (extra: Partial<NodeDefinition> = {}): NodeDefinition => ({ title: "T", kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [], outputs: [], ...extra });
const taskNode = (data: Partial<TaskNodeData>): TaskNode => ({ id: "n", type: "task", position: { x: 0, y: 0 }, data: { ...definition(), collapsed: false, ...data } });

describe("versionErrorMessage", () => {
  it.each([
    ["project", 2, "不支持的项目文件版本（文件 / 支持）：2 / 1"],
    ["node", 7, "不支持的节点文件版本（文件 / 支持）：7 / 1"],
    ["project", 1.5, "项目文件版本号无效。"],
    ["project", 0, "项目文件版本号无效。"],
    ["project", null, "项目文件版本号无效。"],
    ["project", "1", "项目文件版本号无效。"],
    ["node", 2 ** 53, "节点文件版本号无效。"],
  ] as const)("%s %j", (section, value, expected) => {
    expect(versionErrorMessage(section, value)).toBe(expected);
  });
});

describe("port names", () => {
  it.each([
    [["A", "A", "A"], ["A", "A 2", "A 3"]],
    [["A", "A", "A 2"], ["A", "A 3", "A 2"]],
    [["", ""], ["", "Port 2"]],
  ])("%j -> %j", (names, expected) => {
    const result = uniquePortNames(ports(...names));
    expect(result.map((port) => port.name)).toEqual(expected);
    expect(result.map((port) => port.id)).toEqual(names.map((_, index) => "p" + index));
  });

  it("leaves distinct names as the very same list", () => {
    const list = ports("A", "B");
    expect(uniquePortNames(list)).toBe(list);
  });

  it("finds taken names exactly and the next free numbered name", () => {
    expect(isPortNameTaken(ports("A", "b"), "A")).toBe(true);
    expect(isPortNameTaken(ports("A", "b"), "A", "p0")).toBe(false);
    expect(isPortNameTaken(ports("A"), "a")).toBe(false);
    expect(nextFreeName(new Set(["Input 1", "Input 2"]), "Input ", 1)).toBe("Input 3");
  });

  it("knows the fixed and editable ports of each kind", () => {
    expect(fixedPortsOf("dot")?.input).toEqual({ id: "dot-in", name: "", type: "list" });
    expect(fixedPortsOf("comment")?.output.id).toBe("comment-out");
    expect(fixedPortsOf("io")).toBeUndefined();
    expect((["io", "image", "table", "comment", "dot"] as const).map(hasEditablePorts)).toEqual([true, true, true, false, false]);
    expect(supportsInEqualsOut({ kind: "io" })).toBe(true);
    expect(supportsInEqualsOut({ kind: "io", boundary: "input" })).toBe(false);
    expect(supportsInEqualsOut({ kind: "io", subgraph: { nodes: [], edges: [] } })).toBe(false);
  });
});

describe("tables", () => {
  it("creates the default table and overlays a partial", () => {
    expect(createTable()).toEqual({ showTitle: true, rows: 3, columns: 3, rowHeights: [], columnWidths: [], cells: [] });
    expect(createTable({ rows: 5, showTitle: false })).toMatchObject({ rows: 5, columns: 3, showTitle: false });
  });

  it("fits sizes from the lines", () => {
    expect(tableLineSizes(createTable({ rowHeights: [40, 50, 60, 70] }), "row")).toEqual([40, 50, 60]);
    expect(fittedTableSize(createTable())).toEqual({ width: 332, height: 162 });
    expect(fittedTableSize(createTable({ showTitle: false }))).toEqual({ width: 332, height: 150 });
    expect(fittedTableSize(createTable({ showTitle: false, rowHeights: [40] }))).toEqual({ width: 332, height: 150 });
    expect(fittedTableSize(createTable({ rowHeights: [40] }))).toEqual({ width: 332, height: 170 });
    expect(fittedTableSize(createTable({ rows: 1, columns: 1 }))).toEqual({ width: 160, height: 150 });
  });

  it.each([
    ["column", 1, 50, [104, 72]],
    ["column", 0, 200.5, [201]],
    ["row", 2, 10, [32, 32, 22]],
  ] as const)("resizes %s %s to %s", (axis, index, size, expected) => {
    const resized = resizeTableLine(createTable(), axis, index, size);
    expect(axis === "row" ? resized.rowHeights : resized.columnWidths).toEqual(expected);
  });

  it.each([
    ["column", 1, 104.4],
    ["column", 3, 200],
    ["row", -1, 50],
  ] as const)("keeps the same table for %s %s size %s", (axis, index, size) => {
    const table = createTable();
    expect(resizeTableLine(table, axis, index, size)).toBe(table);
  });

  it("writes one cell, padding rows and cells, and refuses outside or unchanged cells", () => {
    const table = createTable();
    expect(setTableCell(table, 2, 1, "x").cells).toEqual([[], [], ["", "x"]]);
    expect(setTableCell(table, 3, 0, "x")).toBe(table);
    expect(setTableCell(table, 0, 0, "")).toBe(table);
    const filled = setTableCell(table, 0, 0, "a");
    expect(setTableCell(filled, 0, 0, "a")).toBe(filled);
  });
});

describe("normalizeDefinition", () => {
  it("returns the same definition when nothing changes", () => {
    const plain = definition({ inputs: ports("A", "B") });
    expect(normalizeDefinition(plain)).toBe(plain);
  });

  it("stores the current ports when in=out is on, drops them when off, keeps key order", () => {
    const on = normalizeDefinition(definition({ inEqualsOut: true, inputs: ports("A", "A"), outputs: ports("A", "A") }));
    expect(on.originalPorts?.inputs.map((port) => port.name)).toEqual(["A", "A 2"]);
    expect(Object.keys(on)).toEqual(["title", "kind", "inEqualsOut", "originalPorts", "color", "opacity", "glyph", "inputs", "outputs"]);
    const off = normalizeDefinition(definition({ originalPorts: { inputs: [], outputs: [] } }));
    expect(off).not.toHaveProperty("originalPorts");
    const table = normalizeDefinition(definition({ kind: "table", table: createTable() }));
    expect(Object.keys(table)).toEqual(["title", "kind", "table", "tableSize", "color", "opacity", "glyph", "inputs", "outputs"]);
  });

  it("cleans custom colours", () => {
    expect(normalizeCustomColors(["#AABBCC", "#aabbcc", "#6EDEC4", "#123456"])).toEqual(["#aabbcc", "#123456"]);
  });
});

describe("sizes and titles", () => {
  it.each([
    [{ kind: "dot", collapsed: true }, { width: 24, height: 24 }],
    [{ kind: "comment", collapsed: true, commentSize: { width: 300, height: 200 } }, { width: 300, height: 46 }],
    [{ kind: "comment" }, { width: 224, height: 154 }],
    [{ kind: "image" }, { width: 260, height: 200 }],
    [{ kind: "table" }, { width: 344, height: 212 }],
    [{}, { width: 224, height: 88 }],
    [{ inputs: ports("a", "b", "c"), outputs: ports("d") }, { width: 224, height: 144 }],
    [{ collapsed: true, inputs: ports("a", "b") }, { width: 224, height: 46 }],
  ] as const)("task %j is %j", (data, size) => {
    expect(nodeSize(taskNode(data as Partial<TaskNodeData>))).toEqual(size);
  });

  it("measures frames and knows dots", () => {
    const group: FrameNode = { id: "f", type: "frame", position: { x: 0, y: 0 }, width: 500, height: 300, data: { title: "", color: "#6edec4", opacity: 1, collapsed: false, manualSize: false } };
    expect(nodeSize(group)).toEqual({ width: 500, height: 300 });
    expect(nodeSize({ ...group, data: { ...group.data, collapsed: true } })).toEqual({ width: 272, height: 46 });
    expect(ioNodeHeight({ collapsed: false, inputs: [], outputs: [] })).toBe(88);
    expect(isDot(taskNode({ kind: "dot" }))).toBe(true);
    expect(isDot(group)).toBe(false);
    expect(isDot(undefined)).toBe(false);
  });

  it("names untitled nodes and groups in the current language", () => {
    setLanguage("en");
    expect(nodeTitle({ title: "" })).toBe("Untitled node");
    expect(frameTitle({ title: "" })).toBe("Untitled group");
    setLanguage("zh-CN");
    expect(nodeTitle({ title: "" })).toBe("未命名节点");
    expect(nodeTitle({ title: "X" })).toBe("X");
  });
});

describe("newId", () => {
  it("is the prefix and 32 lower-case hexadecimal digits, new each time", () => {
    const id = newId("node");
    expect(id).toMatch(/^node-[0-9a-f]{32}$/);
    expect(newId("node")).not.toBe(id);
  });
});
