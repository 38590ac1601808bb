import { afterEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { frame, packedGraph, port, project, task, wire } from "./fixtures/build";
import { parseProjectValue } from "./parse";
import { loadParsedProject, loadParsedProjectInSteps, loadProject, parseNodeDefinition, parseProjectText } from "./read";
import type { Project, TaskNode } from "./types";

afterEach(() => setLanguage("zh-CN"));

const load = (value: unknown) => () => loadProject(value);
const withNodes = (nodes: unknown[], edges: unknown[] = [], extra = {}) => project({ nodes, edges, ...extra });
const io = (id: string, inputs: string[] = [], outputs: string[] = [], data = {}, extra = {}) =>
  task(id, { inputs: inputs.map((name) => port(name)), outputs: outputs.map((name) => port(name)), ...data }, extra);

describe("parseProjectText", () => {
  it("skips leading byte-order marks, blank lines and spaces", () => {
    const text = "\uFEFF\uFEFF\n\n \t" + JSON.stringify(project({ name: "Lead" }));
    expect(parseProjectText(text).name).toBe("Lead");
  });

  it.each([
    ["trailing text", JSON.stringify(project()) + " x", "项目文件不是有效的 JSON。"],
    ["empty text", "", "项目文件不是有效的 JSON。"],
    ["a list", "[]", "文件不是 Vellicor 项目。"],
    ["a string", '"vellicor"', "文件不是 Vellicor 项目。"],
  ])("%s", (_, text, message) => {
    expect(() => parseProjectText(text)).toThrow(new Error(message));
  });
});

const refusals: [string, unknown, string][] = [
    ["no format", { ...project(), format: undefined }, "文件不是 Vellicor 项目。"],
    ["the node format", project({ format: "vellicor-node" }), "文件不是 Vellicor 项目。"],
    ["no version", (({ version: _v, ...rest }) => rest)(project()), "文件不是 Vellicor 项目。"],
    ["version \"1\"", project({ version: "1" }), "项目文件版本号无效。"],
    ["version 1.5", project({ version: 1.5 }), "项目文件版本号无效。"],
    ["version 0", project({ version: 0 }), "项目文件版本号无效。"],
    ["version 2", project({ version: 2 }), "不支持的项目文件版本（文件 / 支持）：2 / 1"],
    ["zoom 3.5", project({ viewport: { x: 0, y: 0, zoom: 3.5 } }), "项目内容不完整，或包含无效的节点、端口或视图。"],
    ["zoom 0.11", project({ viewport: { x: 0, y: 0, zoom: 0.11 } }), "项目内容不完整，或包含无效的节点、端口或视图。"],
    ["no templates", (({ templates: _t, ...rest }) => rest)(project()), "项目内容不完整，或包含无效的节点、端口或视图。"],
    ["data without collapsed", withNodes([task("a", { collapsed: undefined })]), "项目内容不完整，或包含无效的节点、端口或视图。"],
    ["a null title", withNodes([task("a", { title: null })]), "项目内容不完整，或包含无效的节点、端口或视图。"],
    ["an id with a dot", withNodes([task("node.1")]), "项目内容不完整，或包含无效的节点、端口或视图。"],
    ["a blank canvas title", project({ title: "   " }), "项目内容不完整，或包含无效的节点、端口或视图。"],
    ["a table with an extra key", withNodes([task("t", { kind: "table", table: { showTitle: true, rows: 1, columns: 1, rowHeights: [], columnWidths: [], cells: [], extra: 1 } })]), "项目内容不完整，或包含无效的节点、端口或视图。"],
    ["a foreign node format", withNodes([task("a", { format: "other" })]), "文件不是 Vellicor 节点。"],
    ["node version 2", withNodes([task("a", { version: 2 })]), "不支持的节点文件版本（文件 / 支持）：2 / 1"],
    ["node version null", withNodes([task("a", { version: null })]), "节点文件版本号无效。"],
    ["an unknown type", withNodes([{ id: "a1", type: "group", title: "A" }]), "未知节点类型 \"group\" · A (a1)"],
    ["a node that is no record", withNodes(["x"]), "未知节点类型 ?"],
    ["a node without a type", withNodes([{ id: "x1", title: "X" }]), "未知节点类型 ? · X (x1)"],
    ["a foreign format inside a template", project({ templates: [{ ...(task("t").data as object), id: "t", format: "vellicor" }] }), "文件不是 Vellicor 节点。"],
    ["a bad colour, then an unknown kind", withNodes([task("n1", { color: "red" }), task("n2", { kind: "shape", title: "" })]), "不支持的节点类型 \"shape\" · n2"],
    ["an unknown kind inside a template", project({ templates: [{ id: "t1", title: "T", kind: 5, glyph: "box", color: "#123456", inputs: [], outputs: [] }] }), "不支持的节点类型 5 · T (t1)"],
    ["duplicate node ids", withNodes([task("a"), task("a")]), "项目中存在重复的标识。"],
    ["duplicate wire ids", withNodes([io("a", [], ["o"]), io("b", ["i", "j"])], [wire("w", "a", "o", "b", "i"), wire("w", "a", "o", "b", "j")]), "项目中存在重复的标识。"],
    ["a parent that is a task", withNodes([task("a"), task("b", {}, { parentId: "a" })]), "项目中的节点引用了不存在的分组。"],
    ["a missing parent", withNodes([task("b", {}, { parentId: "nothing" })]), "项目中的节点引用了不存在的分组。"],
    ["an unknown preset", withNodes([task("n-1", { title: "Source", templateId: "t9" })]), "项目引用了未知的预定义节点 \"t9\" · Source (n-1)"],
    ["an interface node on the main canvas", withNodes([task("in", { boundary: "input" })]), "每个打包节点必须包含一个 Input 和一个 Output 接口。"],
    ["an Input node with an input", withNodes([task("p", { subgraph: { nodes: [io("in", ["x"], [], { boundary: "input" }), io("out", [], [], { boundary: "output" })], edges: [] } })]), "项目中的 Input 或 Output 接口定义无效。"],
    ["a packed node with two Output nodes", withNodes([task("p", { subgraph: { nodes: [io("in", [], [], { boundary: "input" }), io("o1", [], [], { boundary: "output" }), io("o2", [], [], { boundary: "output" })], edges: [] } })]), "每个打包节点必须包含一个 Input 和一个 Output 接口。"],
    ["a wire from a frame", withNodes([frame("f"), io("b", ["i"])], [wire("w", "f", "o", "b", "i")]), "项目中存在重复的连接或失效的端口引用。"],
    ["a wire from a node to itself", withNodes([io("a", ["i"], ["o"])], [wire("w", "a", "o", "a", "i")]), "项目中存在重复的连接或失效的端口引用。"],
    ["a wire to a missing port", withNodes([io("a", [], ["o"]), io("b", ["i"])], [wire("w", "a", "o", "b", "nope")]), "项目中存在重复的连接或失效的端口引用。"],
    ["the same connection twice", withNodes([io("a", [], ["o"]), io("b", ["i"])], [wire("w1", "a", "o", "b", "i"), wire("w2", "a", "o", "b", "i")]), "项目中存在重复的连接或失效的端口引用。"],
    ["the same connection again after another into that input", withNodes([io("a", [], ["o"]), io("c", [], ["o"]), io("b", ["i"])], [wire("w1", "a", "o", "b", "i"), wire("w2", "c", "o", "b", "i"), wire("w3", "a", "o", "b", "i")]), "项目中存在重复的连接或失效的端口引用。"],
    ["a frame cycle", withNodes([frame("f1", { parentId: "f2" }), frame("f2", { parentId: "f1" })]), "项目中的分组存在循环嵌套。"],
    ["a frame that is its own parent", withNodes([frame("f1", { parentId: "f1" })]), "项目中的分组存在循环嵌套。"],
    ["duplicate template ids", project({ templates: [{ ...task("t").data as object, id: "t" }, { ...task("t").data as object, id: "t" }] }), "项目中存在重复的模板标识。"],
    ["duplicate canvas ids", project({ canvases: [{ id: "c", title: "A", graph: { nodes: [], edges: [] } }, { id: "c", title: "B", graph: { nodes: [], edges: [] } }] }), "项目中存在重复的画布或节点库分组标识。"],
    ["duplicate library group ids", project({ libraryGroups: [{ id: "g", title: "A" }, { id: "g", title: "B" }] }), "项目中存在重复的画布或节点库分组标识。"],
    ["a template in a missing group", project({ templates: [{ ...task("t").data as object, id: "t", groupId: "g" }] }), "有预定义节点引用了不存在的节点库分组。"],
    ["a comment size on an io node", withNodes([task("a", { commentSize: { width: 200, height: 100 } })]), "说明尺寸只能用于 Comment 节点。"],
    ["in=out with different ports", withNodes([io("a", ["x"], ["y"], { inEqualsOut: true })]), "启用 in=out 的节点必须具有一致的输入和输出端口。"],
    ["in=out on a comment", withNodes([task("a", { kind: "comment", inEqualsOut: true })]), "启用 in=out 的节点必须具有一致的输入和输出端口。"],
    ["a dot of two types", withNodes([task("d", { kind: "dot", inputs: [port("dot-in", "", "int")], outputs: [port("dot-out", "", "list")] })]), "Dot 需要各一个同类型的无名称输入和输出端口。"],
    ["a named comment input", withNodes([task("c", { kind: "comment", inputs: [port("in", "x", "string")], outputs: [port("out", "", "string")] })]), "Comment 节点需要各一个无名称的 string 输入和输出端口。"],
    ["an image on an io node", withNodes([task("a", { image: { mode: "link", path: "a.png" } })]), "图片设置只能用于图片节点。"],
    ["a table node without a table", withNodes([task("a", { kind: "table" })]), "表格节点与表格数据不匹配。"],
    ["a table size on an io node", withNodes([task("a", { tableSize: { width: 200, height: 200 } })]), "表格尺寸只能用于表格节点。"],
    ["duplicate port ids", withNodes([task("a", { inputs: [port("p")], outputs: [port("p", "q")] })]), "节点或模板中存在重复的端口标识。"],
    ["packed ports that differ from the interface", withNodes([task("p", { inputs: [port("x")], subgraph: packedGraph([port("y")]) })]), "打包节点的端口与内部 Input、Output 接口不一致。"],
    ["a main-canvas fault before a template fault", withNodes([task("b", {}, { parentId: "x" })], [], { templates: [{ ...task("t", { inputs: [port("p")], outputs: [port("p")] }).data as object, id: "t" }] }), "项目中的节点引用了不存在的分组。"],
    ["a template fault before a canvas fault", project({ templates: [{ ...task("t", { tableSize: { width: 200, height: 200 } }).data as object, id: "t" }], canvases: [{ id: "c", title: "C", graph: { nodes: [task("a"), task("a")], edges: [] } }] }), "表格尺寸只能用于表格节点。"],
];

describe("loadProject refuses with the first failing rule", () => {
  it.each(refusals)("%s", (_, value, message) => {
    expect(load(value)).toThrow(new Error(message));
  });

  it("completes the message prefixes in the current language", () => {
    setLanguage("en");
    expect(load(withNodes([{ id: "a1", type: "group", title: "A" }]))).toThrow('Unknown node type "group" · A (a1)');
    expect(load(withNodes([task("c", { kind: "comment", inputs: [port("in", "x", "string")], outputs: [port("out", "", "string")] })]))).toThrow(
      "Comment node requires one unnamed string input and one unnamed string output.",
    );
  });

  it("checks template references only when asked", () => {
    const value = withNodes([task("n", { templateId: "gone" })]);
    expect(loadProject(value, { requireEmbeddedTemplates: false }).nodes[0]).toMatchObject({ data: { templateId: "gone" } });
  });
});

describe("loadProject normalises", () => {
  it("keeps the last wire into each input and reports the count once", () => {
    const onRemovedInputEdges = vi.fn();
    const value = withNodes(
      [io("a", [], ["o"]), io("b", [], ["o"]), io("c", ["i", "j"])],
      [wire("w1", "a", "o", "c", "i"), wire("w2", "a", "o", "c", "j"), wire("w3", "b", "o", "c", "i")],
    );
    const loaded = loadProject(value, { onRemovedInputEdges });
    expect(loaded.edges.map((edge) => edge.id)).toEqual(["w2", "w3"]);
    expect(onRemovedInputEdges).toHaveBeenCalledExactlyOnceWith(1);
    const none = vi.fn();
    loadProject(withNodes([io("a", [], ["o"]), io("c", ["i"])], [wire("w1", "a", "o", "c", "i")]), { onRemovedInputEdges: none });
    expect(none).not.toHaveBeenCalled();
  });

  it("counts dropped wires inside packed nodes and on other canvases too", () => {
    const onRemovedInputEdges = vi.fn();
    const inner = packedGraph([], [], [io("a", [], ["o"]), io("b", [], ["o"]), io("c", ["i"])], [wire("w1", "a", "o", "c", "i"), wire("w2", "b", "o", "c", "i")]);
    const canvas = { id: "k", title: "K", graph: { nodes: [io("a", [], ["o"]), io("b", [], ["o"]), io("c", ["i"])], edges: [wire("w1", "a", "o", "c", "i"), wire("w2", "b", "o", "c", "i")] } };
    loadProject(withNodes([task("p", { subgraph: inner })], [], { canvases: [canvas] }), { onRemovedInputEdges });
    expect(onRemovedInputEdges).toHaveBeenCalledExactlyOnceWith(2);
  });

  it("orders frames before their members and task nodes last", () => {
    const loaded = loadProject(withNodes([task("a"), frame("f2", { parentId: "f1" }), frame("f1")]));
    expect(loaded.nodes.map((node) => node.id)).toEqual(["f1", "f2", "a"]);
  });

  it("repairs a comment without ports and types dots by their feed, through chains", () => {
    const dot = (id: string) => task(id, { kind: "dot", inputs: [port("dot-in", "", "list")], outputs: [port("dot-out", "", "list")] });
    const loaded = loadProject(
      withNodes(
        [task("note", { kind: "comment" }), io("a", [], [], { outputs: [port("o", "o", "float")] }), dot("d1"), dot("d2"), dot("free")],
        [wire("w1", "a", "o", "d1", "dot-in"), wire("w2", "d1", "dot-out", "d2", "dot-in")],
      ),
    );
    const data = (id: string) => (loaded.nodes.find((node) => node.id === id) as TaskNode).data;
    expect(data("note").inputs).toEqual([{ id: "comment-in", name: "", type: "string" }]);
    expect(data("note").outputs).toEqual([{ id: "comment-out", name: "", type: "string" }]);
    for (const id of ["d1", "d2"]) expect([...data(id).inputs, ...data(id).outputs].map((p) => p.type)).toEqual(["float", "float"]);
    expect(data("free").inputs[0].type).toBe("list");
  });

  it("reads missing defaults and keeps zoom at the range ends", () => {
    const loaded = loadProject(withNodes([frame("f"), task("a")], [], { viewport: { x: 0, y: 0, zoom: 0.12 } }));
    expect(loaded).toMatchObject({ libraryGroups: [], customColors: [], canvases: [] });
    expect(loaded.nodes[0]).toMatchObject({ data: { opacity: 1, collapsed: false, manualSize: false } });
    expect(loaded.nodes[1]).toMatchObject({ data: { format: "vellicor-node", version: 1, kind: "io", opacity: 1 } });
    expect(loadProject(project({ viewport: { x: 0, y: 0, zoom: 3 } })).viewport?.zoom).toBe(3);
  });

  it("takes any id the id rule admits, names of Object members included", () => {
    const ids = ["__proto__", "constructor", "toString", "hasOwnProperty"];
    const nodes = ids.map((id) => io(id, ["in"], ["out"]));
    const edges = [wire("__proto__", "__proto__", "out", "constructor", "in"), wire("constructor", "toString", "out", "hasOwnProperty", "in")];
    const templates = [{ ...(task("x").data as object), id: "constructor" }];
    const canvases = [{ id: "__proto__", title: "P", graph: { nodes: [frame("__proto__"), task("valueOf", {}, { parentId: "__proto__" })], edges: [] } }];
    const loaded = loadProject(withNodes([...nodes, task("linked", { templateId: "constructor" })], edges, { templates, canvases }));
    expect(loaded.nodes.map((node) => node.id)).toEqual([...ids, "linked"]);
    expect(loaded.edges.map((edge) => edge.id)).toEqual(["__proto__", "constructor"]);
    expect(loaded.canvases[0].graph.nodes.map((node) => node.id)).toEqual(["__proto__", "valueOf"]);
    expect(load(withNodes([task("__proto__"), task("__proto__")]))).toThrow("项目中存在重复的标识。");
    expect(load(withNodes([task("a", {}, { parentId: "constructor" })]))).toThrow("项目中的节点引用了不存在的分组。");
    expect(load(withNodes([task("a", { templateId: "toString" })]))).toThrow("项目引用了未知的预定义节点");
  });
});

describe("parseNodeDefinition", () => {
  const file = { id: "n", title: "Node", glyph: "box", color: "#6edec4", inputs: [], outputs: [] };

  it("reads an older file leniently and drops foreign keys", () => {
    const parsed = parseNodeDefinition({ ...file, titleZh: "节点", outputs: [port("o", "O", "dictory")] });
    expect(parsed).toEqual({ format: "vellicor-node", version: 1, title: "Node", kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [], outputs: [{ id: "o", name: "O", type: "dictionary" }], id: "n" });
  });

  it.each([
    ["not a record", [], "节点文件内容不完整，或包含无效的节点或端口。"],
    ["no id", { ...file, id: undefined }, "节点文件内容不完整，或包含无效的节点或端口。"],
    ["another format", { ...file, format: "vellicor" }, "文件不是 Vellicor 节点。"],
    ["version 3", { ...file, version: 3 }, "不支持的节点文件版本（文件 / 支持）：3 / 1"],
    ["kind Comment", { ...file, kind: "Comment" }, "不支持的节点类型 \"Comment\" · Node (n)"],
    ["a structural fault", { ...file, kind: "table" }, "表格节点与表格数据不匹配。"],
  ])("refuses %s", (_, value, message) => {
    expect(() => parseNodeDefinition(value)).toThrow(new Error(message));
  });

  it("does not test template references inside a packed definition", () => {
    const inner = packedGraph([], [], [task("x", { templateId: "elsewhere" })]);
    expect(parseNodeDefinition({ ...file, subgraph: inner }).subgraph?.nodes).toHaveLength(3);
  });
});

describe("loadParsedProjectInSteps", () => {
  // Many nodes on the main canvas and on another canvas, wired in a chain.
  const many = (count: number, extra: (nodes: unknown[]) => unknown[] = (nodes) => nodes) => {
    const nodes = Array.from({ length: count }, (_, index) => io(`n${index}`, ["i"], ["o"]));
    const edges = nodes.slice(1).map((_, index) => wire(`w${index}`, `n${index}`, "o", `n${index + 1}`, "i"));
    return withNodes(extra(nodes), [...edges, wire("again", "n2", "o", "n1", "i")], {
      canvases: [{ id: "c", title: "C", graph: { nodes: extra(nodes.slice(0, 300)), edges: edges.slice(0, 299) } }],
    });
  };
  // Each value and the pauses it takes at least: one after every 256 nodes checked.
  const cases: [string, unknown, number][] = [
    ...refusals.map(([name, value]): [string, unknown, number] => [name, value, 0]),
    ["many nodes", many(700), 4],
    ["many nodes, a missing parent near the end", many(700, (nodes) => [...nodes.slice(0, 650), task("late", {}, { parentId: "none" }), ...nodes.slice(650)]), 2],
    ["many nodes, another canvas with an interface node", many(600, (nodes) => (nodes.length === 300 ? [...nodes, task("in", { boundary: "input" })] : nodes)), 4],
  ];

  it.each(cases)("gives what loadParsedProject gives: %s", async (_, value, leastPauses) => {
    const parsed = parseProjectValue(value);
    if (!parsed.success) return;
    const removed = { whole: [] as number[], inSteps: [] as number[] };
    let pauses = 0;
    let expected: Project | Error;
    try {
      expected = loadParsedProject(parsed.data, { onRemovedInputEdges: (count) => removed.whole.push(count) });
    } catch (error) {
      expected = error as Error;
    }
    const steps = loadParsedProjectInSteps(parsed.data, async () => void (pauses += 1), { onRemovedInputEdges: (count) => removed.inSteps.push(count) });
    if (expected instanceof Error) await expect(steps).rejects.toThrow(expected);
    else expect(await steps).toEqual(expected);
    expect(removed.inSteps).toEqual(removed.whole);
    expect(pauses).toBeGreaterThanOrEqual(leastPauses);
  });
});
