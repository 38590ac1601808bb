import { describe, expect, it } from "vitest";
import { defaultAutomationView, type AutomationState } from "../state";
import type { Project } from "../../document";
import { dot, fail, failureSummary, port, projectWith, run, sampleProject, succeed, task, wire, type Action } from "./fixtures";

/** The sample with a float source "x", a node "m" with an input and an output, and two Dots, "d" free and "e" fed by "a". */
function wired(): Project {
  const project = sampleProject();
  return {
    ...project,
    nodes: [
      ...project.nodes,
      task("x", { outputs: [port("o", "o", "float")] }),
      task("m", { inputs: [port("i")], outputs: [port("o")] }),
      dot("d"),
      dot("e"),
    ],
    edges: [...project.edges, wire("we", "a", "out", "e", "dot-in")],
  };
}

const connect = (source: string, sourceHandle: string, target: string, targetHandle: string, extra: object = {}): Action => ({
  op: "edge.connect",
  source,
  sourceHandle,
  target,
  targetHandle,
  ...extra,
});

describe("edge.connect", () => {
  it("replaces the wire already on the input, taking the view's arrow when none is given", () => {
    const view = { ...defaultAutomationView(), wireArrow: "both" as const };
    const { value, project } = succeed(wired(), [connect("x", "o", "b", "in", { id: "n" })], { view });
    expect(value).toEqual({ id: "n", source: "x", sourceHandle: "o", target: "b", targetHandle: "in", arrow: "both" });
    expect(project.edges.map((entry) => entry.id)).toEqual(["we", "n"]);
  });

  it("stores a given arrow and draws an id", () => {
    const { value, project } = succeed(wired(), [connect("a", "out", "b", "in2", { arrow: "none" })]);
    expect(value).toMatchObject({ arrow: "none", id: expect.stringMatching(/^link-[0-9a-f]{32}$/) });
    expect(project.edges.at(-1)).toMatchObject({ target: "b", targetHandle: "in2", arrow: "none" });
  });
});

describe("dot.insert, edge.update, edge.remove", () => {
  it("leads a wire through a free Dot", () => {
    const { value, project } = succeed(wired(), [
      { op: "edge.update", ids: ["w"], arrow: "reverse" },
      { op: "dot.insert", id: "d", edgeId: "w", nextEdgeId: "w2" },
    ]);
    expect(value).toEqual({ id: "d", edgeId: "w", nextEdgeId: "w2" });
    expect(project.edges.filter((entry) => entry.id.startsWith("w") && entry.id !== "we")).toEqual([
      wire("w", "a", "out", "d", "dot-in", "reverse"),
      wire("w2", "d", "dot-out", "b", "in", "reverse"),
    ]);
  });

  it("fills in a drawn id for the onward wire", () => {
    const { value } = succeed(wired(), [{ op: "dot.insert", id: "d", edgeId: "w" }]);
    expect(value).toMatchObject({ nextEdgeId: expect.stringMatching(/^link-[0-9a-f]{32}$/) });
  });

  it("sets arrows, changing nothing when every wire has that arrow already", () => {
    const changed = succeed(wired(), [{ op: "edge.update", ids: ["w", "we"], arrow: "parallel" }]);
    expect(changed.value).toEqual({ ids: ["w", "we"], arrow: "parallel" });
    expect(changed.project.edges.map((entry) => entry.arrow)).toEqual(["parallel", "parallel"]);
    const project = wired();
    const same = run(project, [{ op: "edge.update", ids: ["w"], arrow: "forward" }]);
    expect(same.reply).toMatchObject({ ok: true, changed: false });
    expect(same.state.project).toBe(project);
  });

  it("removes wires, listing an id given twice twice", () => {
    const { value, project } = succeed(wired(), [{ op: "edge.remove", ids: ["w", "w"] }]);
    expect(value).toEqual(["w", "w"]);
    expect(project.edges.map((entry) => entry.id)).toEqual(["we"]);
  });
});

describe("failures of the wire operations", () => {
  const refused = { code: "CONFLICT", message: "连接端点无效，连线重复或 ID 已存在。" };
  const dotRefused = { code: "CONFLICT", message: "请选择未连接的 Dot 和一条有效连线，并使用新的连线 ID。" };
  it.each<[string, Project, Action, Partial<AutomationState>, object]>([
    ["connecting without a canvas", wired(), connect("a", "out", "b", "in2"), { location: null }, { code: "NO_CANVAS", message: "没有当前画布。请先执行 canvas.open。" }],
    ["the same connection again", wired(), connect("a", "out", "b", "in"), {}, refused],
    ["an id in use", wired(), connect("a", "out", "b", "in2", { id: "w" }), {}, refused],
    ["a missing port", wired(), connect("a", "zz", "b", "in2"), {}, refused],
    ["a node to itself", wired(), connect("m", "o", "m", "i"), {}, refused],
    ["a loop through Dots", projectWith([dot("d1"), dot("d2")], [wire("l", "d1", "dot-out", "d2", "dot-in")]), connect("d2", "dot-out", "d1", "dot-in"), {}, refused],
    ["an unknown arrow", wired(), connect("a", "out", "b", "in2", { arrow: "double" }), {}, { code: "INVALID_PARAMETERS", paths: ["arrow"] }],
    ["a Dot that has wires", wired(), { op: "dot.insert", id: "e", edgeId: "w" }, {}, dotRefused],
    ["a node that is no Dot", wired(), { op: "dot.insert", id: "m", edgeId: "w" }, {}, dotRefused],
    ["a missing wire", wired(), { op: "dot.insert", id: "d", edgeId: "zz" }, {}, dotRefused],
    ["an onward id in use", wired(), { op: "dot.insert", id: "d", edgeId: "w", nextEdgeId: "we" }, {}, dotRefused],
    ["updating a missing wire", wired(), { op: "edge.update", ids: ["w", "zz"], arrow: "none" }, {}, { code: "CONFLICT", message: "找不到连线 zz" }],
    ["removing a missing wire", wired(), { op: "edge.remove", ids: ["w", "zz"] }, {}, { code: "NOT_FOUND", message: "找不到连线 zz" }],
    ["removing no wires", wired(), { op: "edge.remove", ids: [] }, {}, { code: "INVALID_PARAMETERS", paths: ["ids"] }],
  ])("%s", (_name, project, action, extra, expected) => {
    const reply = fail(project, action, extra);
    expect(reply).toMatchObject({ index: 0, op: action.op });
    expect(failureSummary(reply)).toEqual(expected);
  });
});
