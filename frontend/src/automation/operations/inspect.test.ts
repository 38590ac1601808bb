import { describe, expect, it } from "vitest";
import { mainLocation, portTypeColors } from "../../document";
import { failure, run, sampleState, values } from "../fixtures";

describe("graph.inspect", () => {
  it("describes every node with its place, size, opacity and hiding frame, every wire with its types, and the legend", () => {
    const [described] = values(run(sampleState(), { op: "view.viewport", x: 5, y: 6, zoom: 2 }, { op: "graph.inspect" })).slice(1) as {
      location: unknown;
      viewport: unknown;
      nodes: Record<string, unknown>[];
      edges: Record<string, unknown>[];
      legend: unknown[];
    }[];
    expect(described.location).toEqual(mainLocation);
    expect(described.viewport).toEqual({ x: 5, y: 6, zoom: 2 });
    const byId = Object.fromEntries(described.nodes.map((node) => [node.id, node]));
    expect(described.nodes.map((node) => node.id)).toEqual(sampleState().project.nodes.map((node) => node.id));
    expect(byId.c).toMatchObject({ worldPosition: { x: 24, y: 546 }, effectiveOpacity: 0.5, hiddenBy: "f" });
    expect(byId.a).toMatchObject({ worldPosition: { x: 10, y: 20 }, effectiveOpacity: 1, size: { width: 224 } });
    expect(byId.a).not.toHaveProperty("hiddenBy");
    expect(byId.f).not.toHaveProperty("hiddenBy");
    expect(described.edges).toEqual([
      expect.objectContaining({ id: "w1", outputType: "int", inputType: "int", dashed: false, color: portTypeColors.int }),
      expect.objectContaining({ id: "w2", outputType: "int", inputType: "string", dashed: true, color: portTypeColors.int }),
    ]);
    expect(described.legend).toEqual([{ type: "int", color: portTypeColors.int }]);
  });

  it("with a node id lists that node and its wires only; a canvas without a viewport has none", () => {
    const [described] = values(run(sampleState(), { op: "graph.inspect", nodeId: "d" })) as Record<string, unknown[]>[];
    expect(described).not.toHaveProperty("viewport");
    expect(described.nodes.map((node) => (node as { id: string }).id)).toEqual(["d"]);
    expect(described.edges.map((wire) => (wire as { id: string }).id)).toEqual(["w2"]);
    expect(described.legend).toEqual([]);
  });

  it.each([
    ["a missing node", { location: mainLocation }, { nodeId: "zz" }, "NOT_FOUND", "找不到对象 zz"],
    ["no open canvas", { location: null }, {}, "NO_CANVAS", "没有当前画布。请先执行 canvas.open。"],
    ["a canvas that is gone", { location: { canvasId: "gone", path: [] } }, {}, "NO_CANVAS", "当前画布不存在。"],
    ["a bad id", { location: mainLocation }, { nodeId: "a b" }, "INVALID_PARAMETERS", "参数格式无效。"],
  ])("fails for %s", (_name, extra, parameters, code, message) => {
    expect(failure(sampleState(extra), { op: "graph.inspect", ...parameters })).toMatchObject({ code, message });
  });
});

describe("edge.inspect", () => {
  it("gives the wire with its colour, dash and both ends", () => {
    expect(values(run(sampleState(), { op: "edge.inspect", id: "w2" }))).toEqual([
      {
        id: "w2",
        source: "a",
        sourceHandle: "o",
        target: "d",
        targetHandle: "i",
        arrow: "forward",
        color: portTypeColors.int,
        dashed: true,
        output: { node: "Alpha", id: "o", name: "out", type: "int" },
        input: { node: "Delta", id: "i", name: "in", type: "string" },
      },
    ]);
  });

  it.each([
    [{ id: "nope" }, "NOT_FOUND", "找不到连线 nope"],
    [{}, "INVALID_PARAMETERS", "参数格式无效。"],
  ])("fails for %j", (parameters, code, message) => {
    expect(failure(sampleState(), { op: "edge.inspect", ...parameters })).toMatchObject({ code, message });
  });
});

describe("search", () => {
  it("search.nodes finds hits in every canvas and changes nothing", () => {
    const state = sampleState();
    const outcome = run(state, { op: "search.nodes", scope: "name", query: "a" });
    const [found] = values(outcome) as { total: number; matches: { node: { id: string } }[] }[];
    expect(found.matches.map((hit) => hit.node.id)).toEqual(["a", "b", "d", "p", "s"]);
    expect(found.total).toBe(5);
    expect(outcome.state.project).toBe(state.project);
  });

  it.each([
    ["   ", 0],
    ["", 0],
  ])("search.nodes with the query %j has no hits", (query, total) => {
    expect(values(run(sampleState(), { op: "search.nodes", scope: "name", query }))[0]).toEqual({ total, matches: [] });
  });

  it("search.focus opens the hit's canvas, expands its frame, selects it alone and centres it without changing the document", () => {
    const outcome = run(sampleState(), { op: "canvas.open", canvasId: "side" }, { op: "search.focus", scope: "comment", query: "FINDME" });
    const [, focused] = values(outcome) as { current: number; total: number; match: { node: { id: string } } }[];
    expect(focused).toMatchObject({ current: 1, total: 1, match: { node: { id: "c" } } });
    expect(outcome.state.location).toEqual(mainLocation);
    const frame = outcome.state.project.nodes.find((node) => node.id === "f")!;
    expect(frame.data.collapsed).toBe(false);
    expect(outcome.state.project.nodes.filter((node) => node.selected).map((node) => node.id)).toEqual(["c"]);
    expect(outcome.state.project.viewport).toBeDefined();
    expect(outcome.reply).toMatchObject({ changed: false });
    expect(outcome.state.history.undo).toHaveLength(0);
  });

  it.each([
    [{ index: 0 }, "INVALID_PARAMETERS", "参数格式无效。"],
    [{ index: 9 }, "NOT_FOUND", "找不到对应的搜索结果。"],
    [{ index: 1.5 }, "INVALID_PARAMETERS", "参数格式无效。"],
    [{ scope: "title" }, "INVALID_PARAMETERS", "参数格式无效。"],
  ])("search.focus %j fails", (parameters, code, message) => {
    expect(failure(sampleState(), { op: "search.focus", scope: "name", query: "Alpha", ...parameters })).toMatchObject({ code, message });
  });
});
