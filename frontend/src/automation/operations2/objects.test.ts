import { describe, expect, it } from "vitest";
import { absolutePosition, framesById, type Project } from "../../document";
import type { AutomationState } from "../state";
import { comment, dot, fail, failureSummary, frameOf, nodeOf, projectWith, run, sampleProject, succeed, task, type Action } from "./fixtures";

const absolute = (project: Project, id: string) => absolutePosition(nodeOf(project, id), framesById(project.nodes));

function selected(project: Project, ids: string[]): Project {
  const chosen = new Set(ids);
  return { ...project, nodes: project.nodes.map((node) => ({ ...node, selected: chosen.has(node.id) })) };
}

describe("object.collapse", () => {
  it("collapses a group and deselects what is inside it", () => {
    const { value, project } = succeed(selected(sampleProject(), ["c"]), [{ op: "object.collapse", id: "g", collapsed: true }]);
    expect(value).toEqual({ id: "g", collapsed: true });
    expect(frameOf(project, "g").data.collapsed).toBe(true);
    expect(nodeOf(project, "c").selected).toBe(false);
  });

  it.each([
    ["the flag it has", sampleProject(), "a"],
    ["a Dot", projectWith([dot("d")]), "d"],
  ])("changes nothing for %s", (_name, project, id) => {
    const outcome = run(project, [{ op: "object.collapse", id, collapsed: false }]);
    expect(outcome.reply).toEqual({ ok: true, version: 1, changed: false, results: [{ op: "object.collapse", value: { id, collapsed: false } }] });
    expect(outcome.state.project).toBe(project);
    expect(outcome.state.history.undo).toEqual([]);
  });
});

describe("object.move and object.nudge", () => {
  it("moves an object to an absolute position and refits its group", () => {
    const { value, project } = succeed(sampleProject(), [{ op: "object.move", id: "c", to: { x: 100, y: 700 } }]);
    expect(absolute(project, "c")).toEqual({ x: 100, y: 700 });
    expect(value).toEqual(nodeOf(project, "c"));
    expect(nodeOf(project, "c").parentId).toBe("g");
    expect(frameOf(project, "g").position).toEqual({ x: 100 - 24, y: 700 - 46 });
  });

  it.each([
    ["into the group under it", "a", { x: 24, y: 450 }, "g"],
    ["out of its group", "c", { x: 1000, y: -500 }, undefined],
  ])("with transfer moves an object %s", (_name, id, to, parent) => {
    const { project } = succeed(sampleProject(), [{ op: "object.move", id, to, transfer: true }]);
    expect(nodeOf(project, id).parentId).toBe(parent);
    expect(absolute(project, id)).toEqual(to);
  });

  it.each<[string, Project, Action, string[]]>([
    ["the given ids", sampleProject(), { op: "object.nudge", ids: ["a", "b"], delta: { x: 10, y: -5 } }, ["a", "b"]],
    ["the selection, groups with their members", selected(sampleProject(), ["g"]), { op: "object.nudge", delta: { x: 10, y: -5 } }, ["g"]],
  ])("nudges %s", (_name, project, action, ids) => {
    const before = Object.fromEntries(["a", "b", "g", "c"].map((id) => [id, absolute(project, id)]));
    const { value, project: after } = succeed(project, [action]);
    expect(value).toEqual(ids);
    const moved = ids.includes("g") ? [...ids, "c"] : ids;
    for (const id of ["a", "b", "g", "c"]) {
      const shift = moved.includes(id) ? { x: 10, y: -5 } : { x: 0, y: 0 };
      expect(absolute(after, id), id).toEqual({ x: before[id].x + shift.x, y: before[id].y + shift.y });
    }
  });
});

describe("object.align", () => {
  it("aligns the given nodes' edges, selecting exactly them", () => {
    const project = projectWith(
      [task("a", {}, { position: { x: 10, y: 0 } }), task("b", {}, { position: { x: 50, y: 300 }, selected: true }), comment("k", { position: { x: 0, y: 600 }, selected: true })],
      [],
    );
    const { value, project: after } = succeed({ ...project, edges: [] }, [{ op: "object.align", ids: ["a", "b", "a"], edge: "left" }]);
    expect(value).toEqual(["a", "b"]);
    expect(after.nodes.map((node) => [node.id, node.position.x, node.selected === true])).toEqual([
      ["a", 10, true],
      ["b", 10, true],
      ["k", 0, false],
    ]);
  });

  it("aligns the selected task nodes without ids", () => {
    const project = selected(projectWith([task("a", {}, { position: { x: 0, y: 10 } }), task("b", {}, { position: { x: 300, y: 90 } })]), ["a", "b"]);
    const { project: after } = succeed(project, [{ op: "object.align", edge: "top" }]);
    expect(after.nodes.map((node) => node.position.y)).toEqual([10, 10]);
  });
});

describe("failures of the object operations", () => {
  it.each<[string, Project, Action, Partial<AutomationState>, object]>([
    ["collapsing without a canvas", sampleProject(), { op: "object.collapse", id: "a", collapsed: true }, { location: null }, { code: "NO_CANVAS", message: "没有当前画布。请先执行 canvas.open。" }],
    ["collapsing a missing object", sampleProject(), { op: "object.collapse", id: "zz", collapsed: true }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["collapsing without the flag", sampleProject(), { op: "object.collapse", id: "a" }, {}, { code: "INVALID_PARAMETERS", paths: ["collapsed"] }],
    ["moving a missing object", sampleProject(), { op: "object.move", id: "zz", to: { x: 0, y: 0 } }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["moving to a point with an extra key", sampleProject(), { op: "object.move", id: "a", to: { x: 0, y: 0, z: 0 } }, {}, { code: "INVALID_PARAMETERS", paths: ["to"] }],
    ["nudging with nothing selected", sampleProject(), { op: "object.nudge", delta: { x: 1, y: 1 } }, {}, { code: "CONFLICT", message: "没有选中可移动的对象。" }],
    ["nudging a missing object", sampleProject(), { op: "object.nudge", ids: ["a", "zz"], delta: { x: 1, y: 1 } }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["aligning one node", sampleProject(), { op: "object.align", ids: ["a"], edge: "left" }, {}, { code: "CONFLICT", message: "对齐需要至少两个节点。" }],
    ["aligning a node twice", sampleProject(), { op: "object.align", ids: ["a", "a"], edge: "left" }, {}, { code: "CONFLICT", message: "对齐需要至少两个节点。" }],
    ["aligning a selection of one", selected(sampleProject(), ["a", "g"]), { op: "object.align", edge: "left" }, {}, { code: "CONFLICT", message: "对齐需要至少两个节点。" }],
    ["aligning a group", sampleProject(), { op: "object.align", ids: ["a", "g"], edge: "left" }, {}, { code: "CONFLICT", message: "对象不是节点 g" }],
    ["aligning a missing node", sampleProject(), { op: "object.align", ids: ["a", "zz"], edge: "left" }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["aligning to the middle", sampleProject(), { op: "object.align", ids: ["a", "b"], edge: "middle" }, {}, { code: "INVALID_PARAMETERS", paths: ["edge"] }],
  ])("%s", (_name, project, action, extra, expected) => {
    const reply = fail(project, action, extra);
    expect(reply).toMatchObject({ index: 0, op: action.op });
    expect(failureSummary(reply)).toEqual(expected);
  });
});
