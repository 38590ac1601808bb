import { describe, expect, it } from "vitest";
import { frame, port, project, task, wire } from "./fixtures/build";
import { SchemaError } from "./issues";
import { maxJsonDepth, valueDepth } from "./jsonLimits";
import { updateAtLocation } from "./locations";
import { packSelectedNodes } from "./packing";
import { parseProjectValue } from "./parse";
import { loadProject, parseProjectText } from "./read";
import { checkProjectBeforeSave, fitsProjectFile } from "./saveCheck";
import type { Project, TaskNode } from "./types";
import { projectForWriting, serializeProject } from "./write";

const base = (): Project =>
  loadProject(
    project({
      nodes: [frame("f"), task("a", { outputs: [port("o")] }, { parentId: "f" }), task("b", { inputs: [port("i")] })],
      edges: [wire("w", "a", "o", "b", "i")],
    }),
  );

describe("checkProjectBeforeSave", () => {
  it("gives exactly the project file text of a readable project", async () => {
    const loaded = base();
    const text = await checkProjectBeforeSave(loaded);
    expect(text).toBe(serializeProject(loaded, true));
    expect(loadProject(JSON.parse(text))).toEqual(loaded);
  });

  it("accepts what saving repairs: a reference to a missing template is rebuilt", async () => {
    const loaded = loadProject(project({ nodes: [task("n", { templateId: "lost" })] }), { requireEmbeddedTemplates: false });
    expect(JSON.parse(await checkProjectBeforeSave(loaded)).templates.map((entry: { id: string }) => entry.id)).toEqual(["lost"]);
  });

  // The first three would be written without complaint and then refuse to open.
  const edits: [string, (project: Project) => Project, string, boolean][] = [
    ["a wire left on a deleted port", (p) => ({ ...p, nodes: p.nodes.map((node) => (node.id === "b" ? { ...node, data: { ...(node as TaskNode).data, inputs: [] } } : node)) as Project["nodes"] }), "项目中存在重复的连接或失效的端口引用。", true],
    ["a member of a removed frame", (p) => ({ ...p, nodes: p.nodes.filter((node) => node.id !== "f") }), "项目中的节点引用了不存在的分组。", true],
    ["two nodes with one id", (p) => ({ ...p, nodes: [...p.nodes, { ...p.nodes[2] }] }), "项目中存在重复的标识。", true],
    ["an unsupported kind", (p) => ({ ...p, nodes: p.nodes.map((node) => (node.id === "b" ? { ...node, data: { ...(node as TaskNode).data, kind: "shape" } } : node)) as Project["nodes"] }), '不支持的节点类型 "shape" · b', false],
    ["a zoom out of range", (p) => ({ ...p, viewport: { x: 0, y: 0, zoom: 9 } }), "项目内容不完整，或包含无效的节点、端口或视图。", false],
  ];

  it.each(edits)("refuses %s with the message opening the file would give", async (_, edit, message, writable) => {
    const broken = edit(base());
    if (writable) expect(() => loadProject(JSON.parse(serializeProject(broken, true)))).toThrow(new Error(message));
    else expect(() => serializeProject(broken, true)).toThrow(SchemaError);
    await expect(checkProjectBeforeSave(broken)).rejects.toThrow(new Error(message));
  });

  it("pauses between its steps and gives the same text", async () => {
    const loaded = base();
    let pauses = 0;
    const text = await checkProjectBeforeSave(loaded, async () => {
      pauses += 1;
    });
    expect(pauses).toBeGreaterThanOrEqual(2);
    expect(text).toBe(serializeProject(loaded, true));
  });

  // Many nodes: the text is written in pieces.
  const many = (): Project => loadProject(project({ nodes: Array.from({ length: 600 }, (_, index) => task(`n${index}`, { title: `节点 ${index} \u2028` })) }));

  it.each<[string, (p: Project) => Project, string]>([
    ["as loaded", (p) => p, '"title": "节点 599 \u2028"'],
    ["with a -0 among the last nodes, read back from the text", (p) => ({ ...p, nodes: p.nodes.map((node, index) => (index === 590 ? { ...node, position: { x: -0, y: 1 } } : node)) }), '"x": 0,'],
  ])("turns the page between the pieces of a long text when it is due, and gives the same text: %s", async (_, edit, contains) => {
    const large = edit(many());
    let pauses = 0;
    const pause = Object.assign(async () => void (pauses += 1), { due: () => true });
    const text = await checkProjectBeforeSave(large, pause);
    expect(text).toBe(serializeProject(large, true));
    expect(text).toContain(contains);
    expect(pauses).toBeGreaterThan(10);
  });

  it("reads back from the text what its text would not keep: a position of -0 is saved as 0", async () => {
    const loaded = base();
    const negativeZero = { ...loaded, nodes: loaded.nodes.map((node) => (node.id === "b" ? { ...node, position: { x: -0, y: 4 } } : node)) as Project["nodes"] };
    const text = await checkProjectBeforeSave(negativeZero);
    expect(text).toBe(serializeProject(negativeZero, true));
    expect(text).toContain('"x": 0,');
  });
});

// The check loads the value it writes without parsing it again: the parser
// must give its own output back unchanged, whatever it normalised on writing.
describe("a project as written, parsed again", () => {
  const withB = (p: Project, data: Partial<TaskNode["data"]>): Project => ({
    ...p,
    nodes: p.nodes.map((node) => (node.id === "b" ? { ...node, data: { ...(node as TaskNode).data, ...data } } : node)) as Project["nodes"],
  });
  const table = { showTitle: true, rows: 2, columns: 2, rowHeights: [], columnWidths: [], cells: [["a", "b"], ["c", "d"]] };
  const inner = loadProject(project({ nodes: [task("x", { inputs: [port("i", "in"), port("j", "in")] })] }));
  const cases: [string, (p: Project) => Project][] = [
    ["as loaded", (p) => p],
    ["ports of one name", (p) => withB(p, { inputs: [port("i", "rows"), port("k", "rows"), port("m", "rows")] })],
    ["an old port type", (p) => withB(p, { inputs: [port("i", "i", "dictory")] })],
    ["inputs equal to outputs, their first ports not kept", (p) => withB(p, { inEqualsOut: true, inputs: [port("i")], outputs: [port("o", "i")], originalPorts: undefined })],
    ["first ports kept without inputs equal to outputs", (p) => withB(p, { originalPorts: { inputs: [port("i", "x"), port("k", "x")], outputs: [] } })],
    ["a table without its size", (p) => withB(p, { kind: "table", table, tableSize: undefined })],
    ["custom colours in capitals, repeated and from the palette", (p) => ({ ...p, customColors: ["#ABCDEF", "#abcdef", "#6EDEC4", "#123456"] })],
    ["an inner canvas with blanks round its title and ports of one name", (p) => ({ ...p, canvases: [{ id: "c1", title: "  Inner  ", graph: { ...inner, nodes: [...inner.nodes] } }] })],
  ];

  it.each(cases)("%s", async (_, edit) => {
    const edited = edit(base());
    const written = projectForWriting(edited);
    expect(parseProjectValue(written)).toEqual({ success: true, data: written });
    const text = await checkProjectBeforeSave(edited);
    expect(loadProject(JSON.parse(text))).toEqual(loadProject(written));
  });
});

describe("the nesting of packed nodes in a project file", () => {
  const selected = (id: string): TaskNode => ({
    id,
    type: "task",
    position: { x: 0, y: 0 },
    selected: true,
    data: { title: id, kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [port("in")], outputs: [port("out")], collapsed: false },
  });

  // Packs the previous packed node with a new node, as often as asked: each
  // pack puts everything one packed node deeper.
  function packed(times: number): Project {
    let graph: Project = { ...loadProject(project()), nodes: [selected("a")] };
    for (let i = 0; i < times; i++) {
      graph = packSelectedNodes({ ...graph, nodes: [...graph.nodes, selected(`n${i}`)] }, `p${i}`);
    }
    return graph;
  }
  const fileDepth = (value: Project) => valueDepth(JSON.parse(serializeProject(value)), 1000);

  it("allows a project whose file nests 127 levels at most", async () => {
    const deepest = packed(30);
    expect(fileDepth(deepest)).toBeLessThanOrEqual(maxJsonDepth);
    expect(fitsProjectFile(deepest)).toBe(true);
    const text = await checkProjectBeforeSave(deepest);
    expect(parseProjectText(text).nodes).toHaveLength(1);
  });

  it("finds a project too deep for its file, and saving it names the depth", async () => {
    const tooDeep = packed(31);
    expect(fileDepth(tooDeep)).toBeGreaterThan(maxJsonDepth);
    expect(fitsProjectFile(tooDeep)).toBe(false);
    await expect(checkProjectBeforeSave(tooDeep)).rejects.toThrow(new Error("项目文件的嵌套超过 127 层。"));
  });

  it("measures an edit on a nested canvas: a plain node fits in the deepest canvas, a packed one does not", () => {
    const deepest = packed(30);
    const path = Array.from({ length: 30 }, (_, index) => `p${29 - index}`);
    const addInside = (node: TaskNode) => updateAtLocation(deepest, { path }, (graph) => ({ ...graph, nodes: [...graph.nodes, node] }));
    expect(fitsProjectFile(addInside(selected("plain")))).toBe(true);
    const packedNode = packed(1).nodes[0] as TaskNode;
    expect(fitsProjectFile(addInside({ ...packedNode, id: "nested" }))).toBe(false);
  });

  it("refuses a project far deeper than any writer could follow with the same message", async () => {
    const farTooDeep = packed(400);
    expect(fitsProjectFile(farTooDeep)).toBe(false);
    await expect(checkProjectBeforeSave(farTooDeep)).rejects.toThrow(new Error("项目文件的嵌套超过 127 层。"));
  });

  it.each([
    ["an unpaired surrogate in the name", (value: Project) => ({ ...value, name: "plan \ud800" }), "项目中有文本含不成对的 Unicode 代理字符。"],
    ["an unpaired surrogate in a node title", (value: Project) => ({ ...value, nodes: value.nodes.map((node) => (node.id === "b" ? { ...node, data: { ...(node as TaskNode).data, title: "\udfff" } } : node)) as Project["nodes"] }), "项目中有文本含不成对的 Unicode 代理字符。"],
  ])("refuses %s", async (_, edit, message) => {
    await expect(checkProjectBeforeSave(edit(base()))).rejects.toThrow(new Error(message));
  });
});
