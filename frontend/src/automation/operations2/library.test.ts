import { describe, expect, it } from "vitest";
import { builtinDefinitions, localizeBuiltin, packSelectedNodes, setSelection, type LibraryGroup, type Project, type Template } from "../../document";
import { defaultAutomationView, type AutomationState } from "../state";
import { fail, failureSummary, run, sampleProject, succeed, task, taskOf, type Action } from "./fixtures";

const preset = (id: string, title: string, extra: Partial<Template> = {}): Template => ({
  id,
  title,
  kind: "io",
  color: "#123456",
  opacity: 1,
  glyph: "box",
  inputs: [],
  outputs: [],
  ...extra,
});

const groups: LibraryGroup[] = [
  { id: "lg", title: "Mine" },
  { id: "legacy", title: "Basic" },
  { id: "below", title: "x", path: "basic/x" },
];

/** The sample with a preset "t1" in group "lg", an instance "i" of it, and three library groups. */
function library(): Project {
  const project = sampleProject();
  return {
    ...project,
    nodes: [...project.nodes, task("i", { title: "Preset one", templateId: "t1" })],
    templates: [preset("t1", "Preset one", { groupId: "lg" })],
    libraryGroups: groups,
  };
}

const localized = { builtins: builtinDefinitions.map((definition) => localizeBuiltin(definition)) };

describe("library.list and library.view", () => {
  it.each<[string, Partial<AutomationState>, string]>([
    ["the stored built-ins when the state has none", {}, "Filter Records"],
    ["the state's localised built-ins", localized, "筛选记录"],
    ["without an open project too", { hasProject: false }, "Filter Records"],
  ])("lists %s with the project's presets and groups", (_name, extra, filterTitle) => {
    const project = library();
    const { value, reply } = succeed(project, [{ op: "library.list" }], extra);
    const listed = value as { builtins: Template[]; templates: Template[]; groups: LibraryGroup[] };
    expect(listed.builtins.find((definition) => definition.id === "filter")?.title).toBe(filterTitle);
    expect(listed.templates).toBe(project.templates);
    expect(listed.groups).toBe(project.libraryGroups);
    expect(reply.changed).toBe(false);
  });

  it("sets the library panel's view keys that are given, leaving the project alone", () => {
    const project = library();
    const start = { ...defaultAutomationView(), library: { query: "old", folded: ["Mine"] } };
    const outcome = succeed(project, [{ op: "library.view", query: "fil" }], { view: start, hasProject: false });
    expect(outcome.value).toEqual({ query: "fil", folded: ["Mine"] });
    expect(outcome.state.view.library).toEqual({ query: "fil", folded: ["Mine"] });
    expect(outcome.project).toBe(project);
    expect(outcome.reply.changed).toBe(false);
  });
});

describe("library.group, library.create, library.save", () => {
  it("appends a group with a trimmed title; equal titles are allowed", () => {
    const { value, project } = succeed(library(), [
      { op: "library.group", id: "g2", title: "  Mine  " },
      { op: "library.group", title: "Mine" },
    ]);
    expect(project.libraryGroups.slice(0, 4)).toEqual([...groups, { id: "g2", title: "Mine" }]);
    expect(value).toEqual({ id: expect.stringMatching(/^library-[0-9a-f]{32}$/), title: "Mine" });
  });

  it("creates a blank preset in a group", () => {
    const { value, project } = succeed(library(), [{ op: "library.create", id: "t2", title: "Thing", groupId: "lg" }]);
    expect(value).toEqual({ title: "Thing", kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [], outputs: [], id: "t2", groupId: "lg" });
    expect(project.templates.at(-1)).toEqual(value);
  });

  it("saves a node as a preset and makes the node its instance in the same step", () => {
    const { value, project, history } = succeed(library(), [{ op: "library.save", nodeId: "b", id: "t2", groupId: "lg" }]);
    expect(value).toMatchObject({ id: "t2", groupId: "lg", title: "b", inputs: taskOf(sampleProject(), "b").data.inputs });
    expect(project.templates.map((template) => template.id)).toEqual(["t1", "t2"]);
    expect(taskOf(project, "b").data.templateId).toBe("t2");
    expect(history.undo).toHaveLength(1);
  });
});

describe("library.move, library.remove", () => {
  it.each([
    ["into another group", "lg", { groupId: "lg" }],
    ["out of every group", null, {}],
  ])("moves a preset %s, recording the step even when it stays", (_name, groupId, expected) => {
    const { value, project, history } = succeed(library(), [{ op: "library.move", id: "t1", groupId }]);
    expect(value).toEqual({ id: "t1", groupId });
    expect(project.templates).toEqual([{ ...preset("t1", "Preset one"), ...expected }]);
    expect(history.undo).toHaveLength(1);
  });

  it("removes a preset; its instances stay as plain nodes", () => {
    const { value, project } = succeed(library(), [{ op: "library.remove", id: "t1" }]);
    expect(value).toBe("t1");
    expect(project.templates).toEqual([]);
    expect(taskOf(project, "i").data).not.toHaveProperty("templateId");
  });
});

describe("palette.add and palette.remove", () => {
  it("adds a colour in lower case once and removes it given in capitals", () => {
    const added = succeed(sampleProject(), [{ op: "palette.add", color: "#ABCDEF" }]);
    expect(added.value).toEqual(["#abcdef"]);
    const removed = succeed(added.project, [{ op: "palette.remove", color: "#ABCDEF" }]);
    expect(removed.value).toEqual([]);
  });

  it.each([
    ["a palette colour in capitals", "palette.add", "#6EDEC4"],
    ["a colour already there", "palette.add", "#ABCDEF"],
    ["removing an absent colour", "palette.remove", "#000000"],
  ])("changes nothing for %s", (_name, op, color) => {
    const project = { ...sampleProject(), customColors: ["#abcdef"] };
    const outcome = run(project, [{ op, color }]);
    expect(outcome.reply).toEqual({ ok: true, version: 1, changed: false, results: [{ op, value: ["#abcdef"] }] });
    expect(outcome.state.project).toBe(project);
  });
});

describe("failures of the library and palette operations", () => {
  const readOnly = { code: "CONFLICT", message: "系统节点分组为只读。" };
  const duplicateTitle = { code: "CONFLICT", message: "节点库中已有同名节点，请使用其他名称。" };
  const packed = (): Project => {
    const graph = packSelectedNodes(setSelection(library(), ["a", "b"], []), "p");
    return { ...library(), nodes: graph.nodes, edges: graph.edges };
  };
  const interfaceId = (project: Project) => {
    const inner = taskOf(project, "p").data.subgraph!;
    return inner.nodes.find((node) => node.type === "task" && node.data.boundary === "output")!.id;
  };
  it.each<[string, Project, Action, Partial<AutomationState>, object]>([
    ["a group titled basic", library(), { op: "library.group", title: "basic" }, {}, readOnly],
    ["a group titled Basic/Sub", library(), { op: "library.group", title: "Basic/Sub" }, {}, readOnly],
    ["a group id in use", library(), { op: "library.group", id: "lg", title: "Other" }, {}, { code: "CONFLICT", message: "节点库分组 ID 已存在 lg" }],
    ["a blank group title", library(), { op: "library.group", title: "   " }, {}, { code: "INVALID_PARAMETERS", paths: ["title"] }],
    ["a group without a project", library(), { op: "library.group", title: "x" }, { hasProject: false }, { code: "NO_PROJECT", message: "没有打开的项目。请先新建或打开项目。" }],
    ["a preset with a built-in id", library(), { op: "library.create", id: "filter", title: "New" }, {}, { code: "CONFLICT", message: "模板 ID 已存在 filter" }],
    ["a preset with a project preset's id", library(), { op: "library.create", id: "t1", title: "New" }, {}, { code: "CONFLICT", message: "模板 ID 已存在 t1" }],
    ["a preset titled like a built-in in any case", library(), { op: "library.create", title: "data source" }, {}, duplicateTitle],
    ["a preset titled like a built-in in Chinese", library(), { op: "library.create", title: "筛选记录" }, {}, duplicateTitle],
    ["a preset titled like a project preset", library(), { op: "library.create", title: " PRESET ONE " }, {}, duplicateTitle],
    ["a preset in a missing group", library(), { op: "library.create", title: "New", groupId: "zz" }, {}, { code: "NOT_FOUND", message: "找不到节点库分组。" }],
    ["a preset in a group titled like the system folder", library(), { op: "library.create", title: "New", groupId: "legacy" }, {}, readOnly],
    ["a preset in a group below the system folder", library(), { op: "library.create", title: "New", groupId: "below" }, {}, readOnly],
    ["saving without a canvas", library(), { op: "library.save", nodeId: "a" }, { location: null }, { code: "NO_CANVAS", message: "没有当前画布。请先执行 canvas.open。" }],
    ["saving a group", library(), { op: "library.save", nodeId: "g" }, {}, { code: "CONFLICT", message: "对象不是节点 g" }],
    ["saving a node titled like a preset", library(), { op: "library.save", nodeId: "i" }, {}, duplicateTitle],
    ["saving with a preset's id", library(), { op: "library.save", nodeId: "a", id: "t1" }, {}, { code: "CONFLICT", message: "模板 ID 已存在 t1" }],
    ["saving into a missing group", library(), { op: "library.save", nodeId: "a", groupId: "zz" }, {}, { code: "NOT_FOUND", message: "找不到节点库分组。" }],
    ["saving an interface node", packed(), { op: "library.save", nodeId: "OUTLET" }, { location: { path: ["p"] } }, { code: "CONFLICT", message: "不能将打包接口保存为独立模板。" }],
    ["moving a built-in", library(), { op: "library.move", id: "filter", groupId: "lg" }, {}, readOnly],
    ["moving a missing preset", library(), { op: "library.move", id: "zz", groupId: null }, {}, { code: "NOT_FOUND", message: "找不到项目模板。" }],
    ["moving into a missing group", library(), { op: "library.move", id: "t1", groupId: "zz" }, {}, { code: "NOT_FOUND", message: "找不到节点库分组。" }],
    ["moving into the system folder", library(), { op: "library.move", id: "t1", groupId: "legacy" }, {}, readOnly],
    ["removing a built-in", library(), { op: "library.remove", id: "filter" }, {}, { code: "CONFLICT", message: "系统节点无法删除。" }],
    ["removing a missing preset", library(), { op: "library.remove", id: "zz" }, {}, { code: "NOT_FOUND", message: "找不到项目模板。" }],
    ["a view with an unknown key", library(), { op: "library.view", filter: "x" }, {}, { code: "INVALID_PARAMETERS", paths: [""] }],
    ["listing with a parameter", library(), { op: "library.list", all: true }, {}, { code: "INVALID_PARAMETERS", paths: [""] }],
    ["a colour without #", library(), { op: "palette.add", color: "abcdef" }, {}, { code: "INVALID_PARAMETERS", paths: ["color"] }],
    ["a short colour", library(), { op: "palette.remove", color: "#abc" }, {}, { code: "INVALID_PARAMETERS", paths: ["color"] }],
  ])("%s", (_name, project, action, extra, expected) => {
    const input = action.nodeId === "OUTLET" ? { ...action, nodeId: interfaceId(project) } : action;
    const reply = fail(project, input, extra);
    expect(reply).toMatchObject({ index: 0, op: action.op });
    expect(failureSummary(reply)).toEqual(expected);
  });
});
