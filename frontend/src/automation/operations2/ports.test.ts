import { afterEach, describe, expect, it } from "vitest";
import { packSelectedNodes, setSelection, type Port, type Project } from "../../document";
import { setLanguage } from "../../shell/i18n/language";
import type { AutomationState } from "../state";
import { comment, dot, fail, failureSummary, port, projectWith, run, sampleProject, succeed, task, taskOf, type Action } from "./fixtures";

afterEach(() => setLanguage("zh-CN"));

/** The sample with "b" and "c" packed into "p", whose one input carries the wire from "a". */
function packedProject(): Project {
  const graph = packSelectedNodes(setSelection(sampleProject(), ["b", "c"], []), "p");
  return { ...sampleProject(), nodes: graph.nodes, edges: graph.edges };
}
const packedInput = (project: Project): Port => taskOf(project, "p").data.inputs[0];

const names = (project: Project, id: string, side: "inputs" | "outputs") => taskOf(project, id).data[side].map((entry) => entry.name);

describe("port.add", () => {
  it.each<[string, "en" | "zh-CN", Action, Port]>([
    ["a named port of the given type", "zh-CN", { op: "port.add", nodeId: "b", direction: "inputs", id: "x", name: "x", type: "float" }, port("x", "x", "float")],
    ["an unnamed port, called by its number", "zh-CN", { op: "port.add", nodeId: "b", direction: "inputs", id: "x" }, port("x", "输入 3")],
    ["an unnamed port in English", "en", { op: "port.add", nodeId: "a", direction: "outputs", id: "x" }, port("x", "Output 2")],
  ])("appends %s", (_name, language, action, expected) => {
    setLanguage(language);
    const { value, project } = succeed(sampleProject(), [action]);
    expect(value).toEqual(expected);
    expect(taskOf(project, action.nodeId as string).data[action.direction as "inputs"].at(-1)).toEqual(expected);
  });

  it("draws an id and mirrors the port on a node with in=out", () => {
    const project = projectWith([task("m", { inEqualsOut: true, inputs: [port("i1", "A")], outputs: [port("o1", "A")] })]);
    const { value, project: after } = succeed(project, [{ op: "port.add", nodeId: "m", direction: "inputs", name: "B" }]);
    expect((value as Port).id).toMatch(/^port-[0-9a-f]{32}$/);
    expect(names(after, "m", "inputs")).toEqual(["A", "B"]);
    expect(names(after, "m", "outputs")).toEqual(["A", "B"]);
  });
});

describe("port.update, port.remove, port.reorder", () => {
  it("renames and retypes a port, recording a step even for equal values", () => {
    const first = succeed(sampleProject(), [{ op: "port.update", nodeId: "b", direction: "inputs", id: "in", name: "in2x", type: "bytes" }]);
    expect(first.value).toEqual(port("in", "in2x", "bytes"));
    const again = succeed(first.project, [{ op: "port.update", nodeId: "b", direction: "inputs", id: "in", name: "in2x" }]);
    expect(again.reply.changed).toBe(true);
    expect(again.history.undo).toHaveLength(1);
  });

  it("renames a packed node's outer port", () => {
    const project = packedProject();
    const { value } = succeed(project, [{ op: "port.update", nodeId: "p", direction: "inputs", id: packedInput(project).id, name: "Feed" }]);
    expect(value).toMatchObject({ id: packedInput(project).id, name: "Feed" });
  });

  it("removes a port with its wires", () => {
    const { value, project } = succeed(sampleProject(), [{ op: "port.remove", nodeId: "b", direction: "inputs", id: "in" }]);
    expect(value).toBe("in");
    expect(names(project, "b", "inputs")).toEqual(["in2"]);
    expect(project.edges).toEqual([]);
  });

  it("moves a port to an index counted from 0", () => {
    const { value, project } = succeed(sampleProject(), [{ op: "port.reorder", nodeId: "b", direction: "inputs", id: "in", index: 1 }]);
    expect(value).toEqual({ nodeId: "b", direction: "inputs", id: "in", index: 1 });
    expect(names(project, "b", "inputs")).toEqual(["in2", "in"]);
  });

  it("changes nothing when a port moves to its own index", () => {
    const project = sampleProject();
    const outcome = run(project, [{ op: "port.reorder", nodeId: "b", direction: "inputs", id: "in2", index: 1 }]);
    expect(outcome.reply).toMatchObject({ ok: true, changed: false });
    expect(outcome.state.project).toBe(project);
  });
});

describe("failures of the port operations", () => {
  const b = { nodeId: "b", direction: "inputs" };
  it.each<[string, Project, Action, Partial<AutomationState>, object]>([
    ["adding without a canvas", sampleProject(), { op: "port.add", ...b }, { location: null }, { code: "NO_CANVAS", message: "没有当前画布。请先执行 canvas.open。" }],
    ["adding to a missing node", sampleProject(), { op: "port.add", nodeId: "zz", direction: "inputs" }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["adding to a group", sampleProject(), { op: "port.add", nodeId: "g", direction: "inputs" }, {}, { code: "CONFLICT", message: "对象不是节点 g" }],
    ["adding an input name in use, before the id", sampleProject(), { op: "port.add", ...b, id: "in2", name: "in" }, {}, { code: "CONFLICT", message: "输入端口名称不能重复。" }],
    ["adding an output name in use", sampleProject(), { op: "port.add", nodeId: "a", direction: "outputs", name: "out" }, {}, { code: "CONFLICT", message: "输出端口名称不能重复。" }],
    ["adding a port id the node has", sampleProject(), { op: "port.add", ...b, id: "in2" }, {}, { code: "CONFLICT", message: "此节点或端口方向不允许添加，或端口 ID 已存在。" }],
    ["adding to a Dot", projectWith([dot("d")]), { op: "port.add", nodeId: "d", direction: "outputs" }, {}, { code: "CONFLICT", message: "此节点或端口方向不允许添加，或端口 ID 已存在。" }],
    ["adding to a comment", projectWith([comment("k")]), { op: "port.add", nodeId: "k", direction: "inputs" }, {}, { code: "CONFLICT", message: "此节点或端口方向不允许添加，或端口 ID 已存在。" }],
    ["adding to a packed node", packedProject(), { op: "port.add", nodeId: "p", direction: "inputs" }, {}, { code: "CONFLICT", message: "此节点或端口方向不允许添加，或端口 ID 已存在。" }],
    ["adding inputs to an Input node", projectWith([task("in", { boundary: "input", glyph: "inlet" })]), { op: "port.add", nodeId: "in", direction: "inputs" }, {},
      { code: "CONFLICT", message: "此节点或端口方向不允许添加，或端口 ID 已存在。" }],
    ["adding a port of an unknown type", sampleProject(), { op: "port.add", ...b, type: "text" }, {}, { code: "INVALID_PARAMETERS", paths: ["type"] }],
    ["adding on a side named input", sampleProject(), { op: "port.add", nodeId: "b", direction: "input" }, {}, { code: "INVALID_PARAMETERS", paths: ["direction"] }],
    ["updating a missing port", sampleProject(), { op: "port.update", ...b, id: "zz", name: "x" }, {}, { code: "NOT_FOUND", message: "找不到端口 zz" }],
    ["updating a port on the other side", sampleProject(), { op: "port.update", nodeId: "a", direction: "inputs", id: "out" }, {}, { code: "NOT_FOUND", message: "找不到端口 out" }],
    ["updating to another port's name", sampleProject(), { op: "port.update", ...b, id: "in", name: "in2" }, {}, { code: "CONFLICT", message: "输入端口名称不能重复。" }],
    ["retyping a packed node's port", packedProject(), { op: "port.update", nodeId: "p", direction: "inputs", id: "PACKED", type: "float" }, {},
      { code: "CONFLICT", message: "打包外部端口的类型请在内部接口节点上修改。" }],
    ["updating a comment's port", projectWith([comment("k")]), { op: "port.update", nodeId: "k", direction: "inputs", id: "comment-in", name: "x" }, {},
      { code: "CONFLICT", message: "打包外部端口的类型请在内部接口节点上修改。" }],
    ["removing a missing port", sampleProject(), { op: "port.remove", ...b, id: "zz" }, {}, { code: "NOT_FOUND", message: "找不到端口 zz" }],
    ["removing a packed node's port", packedProject(), { op: "port.remove", nodeId: "p", direction: "inputs", id: "PACKED" }, {}, { code: "CONFLICT", message: "打包外部端口请在内部接口节点上删除。" }],
    ["removing a Dot's port", projectWith([dot("d")]), { op: "port.remove", nodeId: "d", direction: "inputs", id: "dot-in" }, {}, { code: "CONFLICT", message: "打包外部端口请在内部接口节点上删除。" }],
    ["reordering to the port count", sampleProject(), { op: "port.reorder", ...b, id: "in", index: 2 }, {}, { code: "CONFLICT", message: "端口下标超出范围。" }],
    ["reordering a missing port", sampleProject(), { op: "port.reorder", ...b, id: "zz", index: 0 }, {}, { code: "NOT_FOUND", message: "找不到端口 zz" }],
    ["reordering to -1", sampleProject(), { op: "port.reorder", ...b, id: "in", index: -1 }, {}, { code: "INVALID_PARAMETERS", paths: ["index"] }],
    ["reordering to 0.5", sampleProject(), { op: "port.reorder", ...b, id: "in", index: 0.5 }, {}, { code: "INVALID_PARAMETERS", paths: ["index"] }],
  ])("%s", (_name, project, action, extra, expected) => {
    const input = action.id === "PACKED" ? { ...action, id: packedInput(project).id } : action;
    const reply = fail(project, input, extra);
    expect(reply).toMatchObject({ index: 0, op: action.op });
    expect(failureSummary(reply)).toEqual(expected);
  });
});
