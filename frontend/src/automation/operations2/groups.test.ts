import { describe, expect, it } from "vitest";
import { absolutePosition, framesById, type FrameNode, type Project, type TaskNode } from "../../document";
import type { AutomationState } from "../state";
import { fail, failureSummary, frame, frameOf, nodeOf, run, sampleProject, succeed, taskOf, type Action } from "./fixtures";

const absolute = (project: Project, id: string) => absolutePosition(nodeOf(project, id), framesById(project.nodes));

function selected(project: Project, ids: string[]): Project {
  const chosen = new Set(ids);
  return { ...project, nodes: project.nodes.map((node) => ({ ...node, selected: chosen.has(node.id) })) };
}

/** The sample with a group "h" nested in "g" around the comment. */
function nested(): Project {
  const project = sampleProject();
  const nodes = project.nodes.flatMap((node) => {
    if (node.id === "g") return [{ ...node, height: 300 }, frame("h", { parentId: "g", position: { x: 24, y: 46 }, width: 272, height: 224 })];
    if (node.id === "c") return [{ ...node, parentId: "h" }];
    return [node];
  });
  return { ...project, nodes };
}

function collapsedGroup(): Project {
  const project = sampleProject();
  const nodes = project.nodes.map((node) => (node.type === "frame" ? { ...node, data: { ...node.data, collapsed: true } } : node));
  return { ...project, nodes };
}

describe("group.create", () => {
  it.each<[string, Project, Action, (project: Project, group: FrameNode) => void]>([
    ["around the given members, keeping their positions", sampleProject(), { op: "group.create", id: "n", members: ["a", "b"], title: "T", color: "#ABCDEF" }, (project, group) => {
      expect(taskOf(project, "a").parentId).toBe("n");
      expect(absolute(project, "b")).toEqual({ x: 400, y: 0 });
      expect(group.data).toMatchObject({ title: "T", color: "#ABCDEF", opacity: 1 });
      expect(project.nodes.filter((node) => node.selected).map((node) => node.id)).toEqual(["n"]);
    }],
    ["around the selection, inside the members' common group", selected(sampleProject(), ["c"]), { op: "group.create", id: "n" }, (project, group) => {
      expect(group.parentId).toBe("g");
      expect(group.data.title).toBe("新分组");
      expect(taskOf(project, "c").parentId).toBe("n");
    }],
    ["empty, where asked", sampleProject(), { op: "group.create", id: "n", members: [], at: { x: 900, y: 900 } }, (_project, group) => {
      expect(group).toMatchObject({ position: { x: 900, y: 900 }, width: 272, height: 146 });
    }],
  ])("makes a group %s", (_name, project, action, check) => {
    const { value, project: after } = succeed(project, [action]);
    expect(value).toEqual(frameOf(after, "n"));
    check(after, frameOf(after, "n"));
  });
});

describe("group.update, group.resize, group.dissolve", () => {
  it("restyles a group and records a step even when nothing differs", () => {
    const first = succeed(sampleProject(), [{ op: "group.update", id: "g", title: "New", opacity: 0.5 }]);
    expect((first.value as FrameNode).data).toMatchObject({ title: "New", opacity: 0.5 });
    const again = succeed(first.project, [{ op: "group.update", id: "g" }]);
    expect(again.reply.changed).toBe(true);
    expect(again.history.undo).toHaveLength(1);
  });

  it.each([
    ["takes a larger size by hand", 500, 400, { width: 500, height: 400 }],
    ["never ends smaller than its members need", 200, 76, { width: 272, height: 224 }],
  ])("a resized group %s", (_name, width, height, size) => {
    const { value, project } = succeed(sampleProject(), [{ op: "group.resize", id: "g", width, height }]);
    expect(value).toMatchObject({ ...size, data: { manualSize: true } });
    expect(frameOf(project, "g")).toMatchObject(size);
  });

  it("dissolves a group, its members staying where they are", () => {
    const { value, project } = succeed(nested(), [{ op: "group.dissolve", id: "g" }]);
    expect(value).toBe("g");
    expect(project.nodes.map((node) => node.id)).not.toContain("g");
    expect(nodeOf(project, "h").parentId).toBeUndefined();
    expect(absolute(project, "c")).toEqual(absolute(nested(), "c"));
  });
});

describe("group.member", () => {
  it.each([
    ["into a group", sampleProject(), "a", "g", "g"],
    ["out of its group to the top level", sampleProject(), "c", null, undefined],
    ["out to its group's own group", nested(), "c", null, "g"],
  ])("moves an object %s, keeping its position", (_name, project, id, groupId, parent) => {
    const { value, project: after } = succeed(project, [{ op: "group.member", id, groupId }]);
    expect(nodeOf(after, id).parentId).toBe(parent);
    expect(absolute(after, id)).toEqual(absolute(project, id));
    expect(value).toEqual(nodeOf(after, id));
  });

  it.each([
    ["null for an object at the top level", "a", null],
    ["its current group", "c", "g"],
  ])("changes nothing for %s", (_name, id, groupId) => {
    const project = sampleProject();
    const outcome = run(project, [{ op: "group.member", id, groupId }]);
    expect(outcome.reply).toEqual({ ok: true, version: 1, changed: false, results: [{ op: "group.member", value: nodeOf(project, id) }] });
    expect(outcome.state.project).toBe(project);
  });
});

describe("group.pack", () => {
  it.each<[string, Project, Action]>([
    ["the given members", sampleProject(), { op: "group.pack", id: "p", members: ["b", "c"] }],
    ["the selection", selected(sampleProject(), ["b", "g"]), { op: "group.pack", id: "p" }],
  ])("packs %s into a node whose ports carry the crossing wires", (_name, project, action) => {
    const { value, project: after } = succeed(project, [action]);
    const packed = taskOf(after, "p");
    expect(value).toEqual({ id: "p", inputs: packed.data.inputs, outputs: [] });
    expect(packed.data.inputs).toHaveLength(1);
    expect(after.nodes.map((node) => node.id).sort()).toEqual(["a", "p"]);
    expect(after.edges).toEqual([expect.objectContaining({ source: "a", target: "p" })]);
    expect((packed.data.subgraph as TaskNode["data"]["subgraph"])!.nodes.map((node) => node.id)).toEqual(expect.arrayContaining(["b", "c"]));
  });
});

describe("failures of the group operations", () => {
  it.each<[string, Project, Action, Partial<AutomationState>, object]>([
    ["creating without a canvas", sampleProject(), { op: "group.create" }, { location: null }, { code: "NO_CANVAS", message: "没有当前画布。请先执行 canvas.open。" }],
    ["creating with an id in use", sampleProject(), { op: "group.create", id: "a" }, {}, { code: "CONFLICT", message: "对象 ID 已存在 a" }],
    ["creating around a missing member", sampleProject(), { op: "group.create", members: ["a", "zz"] }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["creating with opacity 2", sampleProject(), { op: "group.create", opacity: 2 }, {}, { code: "INVALID_PARAMETERS", paths: ["opacity"] }],
    ["updating a task node", sampleProject(), { op: "group.update", id: "a", title: "x" }, {}, { code: "CONFLICT", message: "对象不是分组 a" }],
    ["updating a missing group", sampleProject(), { op: "group.update", id: "zz" }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["updating with a colour name", sampleProject(), { op: "group.update", id: "g", color: "red" }, {}, { code: "INVALID_PARAMETERS", paths: ["color"] }],
    ["resizing a collapsed group", collapsedGroup(),
      { op: "group.resize", id: "g", width: 300, height: 300 }, {}, { code: "CONFLICT", message: "请先展开分组。" }],
    ["resizing below 200 wide", sampleProject(), { op: "group.resize", id: "g", width: 199, height: 300 }, {}, { code: "INVALID_PARAMETERS", paths: ["width"] }],
    ["resizing a task node", sampleProject(), { op: "group.resize", id: "a", width: 300, height: 300 }, {}, { code: "CONFLICT", message: "对象不是分组 a" }],
    ["membership of a missing object", sampleProject(), { op: "group.member", id: "zz", groupId: "g" }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["membership in a task node", sampleProject(), { op: "group.member", id: "a", groupId: "b" }, {}, { code: "CONFLICT", message: "对象不是分组 b" }],
    ["membership in a missing group", sampleProject(), { op: "group.member", id: "a", groupId: "zz" }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["a group into itself", sampleProject(), { op: "group.member", id: "g", groupId: "g" }, {}, { code: "CONFLICT", message: "分组不能包含自身，也不能循环嵌套。" }],
    ["a group into its own member group", nested(), { op: "group.member", id: "g", groupId: "h" }, {}, { code: "CONFLICT", message: "分组不能包含自身，也不能循环嵌套。" }],
    ["membership without groupId", sampleProject(), { op: "group.member", id: "a" }, {}, { code: "INVALID_PARAMETERS", paths: ["groupId"] }],
    ["dissolving a task node", sampleProject(), { op: "group.dissolve", id: "a" }, {}, { code: "CONFLICT", message: "对象不是分组 a" }],
    ["packing with an id in use", sampleProject(), { op: "group.pack", id: "b", members: ["a", "b"] }, {}, { code: "CONFLICT", message: "对象 ID 已存在 b" }],
    ["packing a missing member", sampleProject(), { op: "group.pack", members: ["a", "zz"] }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["packing one node", sampleProject(), { op: "group.pack", members: ["a"] }, {}, { code: "CONFLICT", message: "打包需要至少两个节点。" }],
    ["packing an empty selection", sampleProject(), { op: "group.pack" }, {}, { code: "CONFLICT", message: "打包需要至少两个节点。" }],
  ])("%s", (_name, project, action, extra, expected) => {
    const reply = fail(project, action, extra);
    expect(reply).toMatchObject({ index: 0, op: action.op });
    expect(failureSummary(reply)).toEqual(expected);
  });
});
