import { afterEach, describe, expect, it } from "vitest";
import { builtinFiles } from "../Nodes/builtinLibrary";
import { setLanguage } from "../shell/i18n/language";
import {
  builtinChineseTitles,
  builtinDefinitions,
  builtinEntries,
  isTitleTaken,
  localizeBuiltin,
  parseBuiltinEntries,
  reservedTitleKeys,
  titleKey,
} from "./builtins";
import { blankDefinition, createFrame, createTaskNode, createWire, instantiateDefinition, templateFromNode } from "./construction";
import { packedGraph, port, task } from "./fixtures/build";
import { parseNodeDefinition } from "./read";
import type { NodeDefinition, Port, TaskNode } from "./types";

afterEach(() => setLanguage("zh-CN"));

const builtin = (id: string) => builtinDefinitions.find((definition) => definition.id === id)!;
const portIds = (ports: Port[]) => ports.map((entry) => entry.id);

describe("built-in entries", () => {
  it("parses the ten files once, in order, dropping the Chinese title and keeping the id", () => {
    expect(builtinEntries.map((entry) => entry.path)).toEqual(builtinFiles.map((file) => `Basic/:${file.definition.id}`));
    expect(builtinDefinitions.every((definition) => !("titleZh" in definition))).toBe(true);
    expect(builtin("table")).toMatchObject({ kind: "table", tableSize: { width: 344, height: 212 }, table: { rows: 3, columns: 3 } });
    expect(builtinChineseTitles.get("filter")).toBe("筛选记录");
    expect(builtinChineseTitles.has("comment")).toBe(false);
    expect(reservedTitleKeys.size).toBe(18);
  });

  it("stops with the file's path and the reason when a file does not parse", () => {
    const broken = { group: "Basic", path: "Basic/99-broken.json", definition: { id: "broken", title: "B", kind: "table" } };
    expect(() => parseBuiltinEntries([broken])).toThrow(new Error("src/Nodes/Basic/99-broken.json · 节点文件内容不完整，或包含无效的节点或端口。"));
    try {
      parseBuiltinEntries([broken]);
    } catch (error) {
      expect((error as Error).cause).toBeInstanceOf(Error);
    }
  });
});

describe("titles", () => {
  it.each([
    ["  DOT  ", [], true],
    ["表格节点", [], true],
    ["Filter", [], false],
    [" my node ", [{ title: "My Node" }], true],
    ["other", [{ title: "My Node" }], false],
  ])("isTitleTaken(%j) is %s", (title, definitions, expected) => {
    expect(isTitleTaken(title, definitions)).toBe(expected);
  });

  it("keys titles trimmed and lower-cased", () => {
    expect(titleKey("  Data Source ")).toBe("data source");
  });
});

describe("localizeBuiltin", () => {
  it("returns the very same definition in English, and for comment and dot in any language", () => {
    setLanguage("en");
    for (const definition of builtinDefinitions) expect(localizeBuiltin(definition)).toBe(definition);
    setLanguage("zh-CN");
    expect(localizeBuiltin(builtin("comment"))).toBe(builtin("comment"));
    expect(localizeBuiltin(builtin("dot"))).toBe(builtin("dot"));
  });

  it("gives the Chinese title and port names, keeping ids, types and other names", () => {
    setLanguage("zh-CN");
    const filter = localizeBuiltin(builtin("filter"));
    expect(filter.title).toBe("筛选记录");
    expect(filter.inputs).toEqual([port("rows", "记录", "list"), port("limit", "上限", "int"), port("condition", "条件", "string")]);
    expect(filter.outputs).toEqual([port("result", "结果", "list")]);
    expect(filter.id).toBe("filter");
    const custom = localizeBuiltin({ ...builtin("math"), inputs: [port("a", "Value", "int"), port("b", "值", "int"), port("c", "Other", "int")] });
    expect(custom.inputs.map((entry) => entry.name)).toEqual(["值", "值 2", "Other"]);
    const withOriginal = localizeBuiltin({ ...builtin("math"), originalPorts: { inputs: [port("x", "Value A", "float")], outputs: [] } });
    expect(withOriginal.originalPorts?.inputs[0].name).toBe("数值 A");
  });
});

describe("createTaskNode", () => {
  it("carries the definition's fields unchanged and shared, without ids, format or version", () => {
    const definition = { ...builtin("filter"), groupId: "g", templateId: "t", titleZh: "x" } as NodeDefinition;
    const node = createTaskNode("n", definition, { x: 1, y: 2 });
    expect(node).toEqual({ id: "n", type: "task", position: { x: 1, y: 2 }, data: { title: "Filter Records", kind: "io", color: "#6edec4", opacity: 1, glyph: "filter", inputs: definition.inputs, outputs: definition.outputs, collapsed: false } });
    expect(node.data.inputs).toBe(definition.inputs);
  });

  it("gives a table without a size 344 x 212", () => {
    const { tableSize: _size, ...table } = builtin("table");
    expect(createTaskNode("t", table, { x: 0, y: 0 }).data.tableSize).toEqual({ width: 344, height: 212 });
  });
});

describe("instantiateDefinition", () => {
  it.each([
    ["dot", [], "list"],
    ["dot with an int output", [port("o", "", "int")], "int"],
  ])("gives a %s its fixed ports", (_, outputs, type) => {
    const node = instantiateDefinition({ ...builtin("dot"), ...(outputs.length ? { outputs: outputs as Port[] } : {}) }, { x: 0, y: 0 });
    expect(node.data.inputs).toEqual([{ id: "dot-in", name: "", type }]);
    expect(node.data.outputs).toEqual([{ id: "dot-out", name: "", type }]);
  });

  it("keeps the comment's fixed port ids and gives io nodes new ids every time", () => {
    expect(portIds(instantiateDefinition(builtin("comment"), { x: 0, y: 0 }).data.inputs)).toEqual(["comment-in"]);
    const first = instantiateDefinition(builtin("filter"), { x: 0, y: 0 });
    const second = instantiateDefinition(builtin("filter"), { x: 0, y: 0 });
    expect(first.id).toMatch(/^node-[0-9a-f]{32}$/);
    expect(first.id).not.toBe(second.id);
    const ids = [...portIds(first.data.inputs), ...portIds(first.data.outputs), ...portIds(second.data.inputs), ...portIds(second.data.outputs)];
    expect(new Set(ids).size).toBe(8);
    expect(ids.every((id) => /^port-[0-9a-f]{32}$/.test(id))).toBe(true);
  });

  it("gives a port in both the ports and originalPorts one new id", () => {
    const definition = { ...blankDefinition, inEqualsOut: true, inputs: [port("a", "A")], outputs: [port("b", "A")], originalPorts: { inputs: [port("a", "A"), port("c", "C")], outputs: [port("b", "A")] } };
    const node = instantiateDefinition(definition, { x: 0, y: 0 });
    expect(node.data.originalPorts!.inputs[0].id).toBe(node.data.inputs[0].id);
    expect(node.data.originalPorts!.outputs[0].id).toBe(node.data.outputs[0].id);
    expect(node.data.originalPorts!.inputs[1].id).not.toBe(node.data.inputs[0].id);
  });

  it("makes a table node 344 x 212 with a 3 x 3 table", () => {
    const node = instantiateDefinition(builtin("table"), { x: 0, y: 0 });
    expect(node.data).toMatchObject({ tableSize: { width: 344, height: 212 }, table: { rows: 3, columns: 3 } });
  });

  it("copies a packed definition's canvas and takes the interface's ports, keeping inner ids", () => {
    const packed = parseNodeDefinition({ ...blankDefinition, id: "p", inputs: [port("x", "X")], outputs: [port("y", "Y")], subgraph: packedGraph([port("x", "X")], [port("y", "Y")], [{ ...task("inner"), selected: true }]) });
    const node = instantiateDefinition(packed, { x: 0, y: 0 });
    expect(node.data.subgraph).not.toBe(packed.subgraph);
    expect(node.data.subgraph).toEqual(packed.subgraph);
    expect(node.data.subgraph!.nodes.map((entry) => entry.id)).toEqual(["inlet", "outlet", "inner"]);
    expect(node.data.inputs).toEqual([port("x", "X")]);
    expect(node.data.outputs).toEqual([port("y", "Y")]);
  });
});

describe("frames, wires and templates", () => {
  it.each([
    ["en", "New group"],
    ["zh-CN", "新分组"],
  ] as const)("creates a frame titled in %s", (language, title) => {
    setLanguage(language);
    const frame = createFrame({ x: 5, y: 6 });
    expect(frame).toMatchObject({ type: "frame", position: { x: 5, y: 6 }, width: 272, height: 146, data: { title, color: "#6edec4", opacity: 1, collapsed: false, manualSize: false } });
    expect(frame.id).toMatch(/^group-[0-9a-f]{32}$/);
    expect(frame).not.toHaveProperty("parentId");
    expect(createFrame({ x: 0, y: 0 }, "given").id).toBe("given");
  });

  it("creates a forward wire", () => {
    expect(createWire("w", "a", "o", "b", "i")).toEqual({ id: "w", source: "a", target: "b", sourceHandle: "o", targetHandle: "i", arrow: "forward" });
  });

  it("makes a template from a node, keeping port ids and copying the inner canvas", () => {
    setLanguage("en");
    const node = { ...createTaskNode("n", { ...blankDefinition, title: "", inputs: [port("i")], subgraph: { nodes: [], edges: [] } }, { x: 0, y: 0 }), parentId: "f" } as TaskNode;
    node.data = { ...node.data, collapsed: true, templateId: "old", boundary: undefined };
    const template = templateFromNode(node, "template-1");
    expect(template).toEqual({ title: "Untitled node", kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [port("i")], outputs: [], subgraph: { nodes: [], edges: [] }, id: "template-1" });
    expect(template.subgraph).not.toBe(node.data.subgraph);
    expect(templateFromNode(node).id).toMatch(/^template-[0-9a-f]{32}$/);
  });

  it("stores the blank definition's title untranslated", () => {
    setLanguage("en");
    expect(instantiateDefinition(blankDefinition, { x: 0, y: 0 }).data.title).toBe("自定义节点");
  });
});
