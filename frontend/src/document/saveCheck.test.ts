import { describe, expect, it } from "vitest";
import { frame, port, project, task, wire } from "./fixtures/build";
import { SchemaError } from "./issues";
import { loadProject } from "./read";
import { checkProjectBeforeSave } from "./saveCheck";
import type { Project, TaskNode } from "./types";
import { serializeProject } from "./write";

const base = (): Project =>
  loadProject(
    project({
      nodes: [frame("f"), task("a", { outputs: [port("o")] }, { parentId: "f" }), task("b", { inputs: [port("i")] })],
      edges: [wire("w", "a", "o", "b", "i")],
    }),
  );

describe("checkProjectBeforeSave", () => {
  it("gives exactly the project file text of a readable project", () => {
    const loaded = base();
    const text = checkProjectBeforeSave(loaded);
    expect(text).toBe(serializeProject(loaded, true));
    expect(loadProject(JSON.parse(text))).toEqual(loaded);
  });

  it("accepts what saving repairs: a reference to a missing template is rebuilt", () => {
    const loaded = loadProject(project({ nodes: [task("n", { templateId: "lost" })] }), { requireEmbeddedTemplates: false });
    expect(JSON.parse(checkProjectBeforeSave(loaded)).templates.map((entry: { id: string }) => entry.id)).toEqual(["lost"]);
  });

  // The first three would be written without complaint and then refuse to open.
  const edits: [string, (project: Project) => Project, string, boolean][] = [
    ["a wire left on a deleted port", (p) => ({ ...p, nodes: p.nodes.map((node) => (node.id === "b" ? { ...node, data: { ...(node as TaskNode).data, inputs: [] } } : node)) as Project["nodes"] }), "项目中存在重复的连接或失效的端口引用。", true],
    ["a member of a removed frame", (p) => ({ ...p, nodes: p.nodes.filter((node) => node.id !== "f") }), "项目中的节点引用了不存在的分组。", true],
    ["two nodes with one id", (p) => ({ ...p, nodes: [...p.nodes, { ...p.nodes[2] }] }), "项目中存在重复的标识。", true],
    ["an unsupported kind", (p) => ({ ...p, nodes: p.nodes.map((node) => (node.id === "b" ? { ...node, data: { ...(node as TaskNode).data, kind: "shape" } } : node)) as Project["nodes"] }), '不支持的节点类型 "shape" · b', false],
    ["a zoom out of range", (p) => ({ ...p, viewport: { x: 0, y: 0, zoom: 9 } }), "项目内容不完整，或包含无效的节点、端口或视图。", false],
  ];

  it.each(edits)("refuses %s with the message opening the file would give", (_, edit, message, writable) => {
    const broken = edit(base());
    if (writable) expect(() => loadProject(JSON.parse(serializeProject(broken, true)))).toThrow(new Error(message));
    else expect(() => serializeProject(broken, true)).toThrow(SchemaError);
    expect(() => checkProjectBeforeSave(broken)).toThrow(new Error(message));
  });
});
