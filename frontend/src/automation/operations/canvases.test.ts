import { describe, expect, it } from "vitest";
import { locationKey, mainLocation } from "../../document";
import { setLanguage } from "../../shell/i18n/language";
import { failure, run, sampleState, values } from "../fixtures";

const side = { canvasId: "side", path: [] };
const packed = { path: ["p"] };

describe("canvas.list and canvas.open", () => {
  it("lists the main canvas, the independent canvases and the open nested tabs", () => {
    const outcome = run(sampleState(), { op: "canvas.open", path: ["p"] }, { op: "canvas.open", path: ["p"] }, { op: "canvas.list" });
    expect(values(outcome)).toEqual([
      packed,
      packed,
      [
        { location: mainLocation, title: "Main", closed: false },
        { location: side, title: "Side", closed: false },
        { location: packed, title: "Packed", closed: false },
      ],
    ]);
    expect(outcome.state.subgraphTabs).toEqual([packed]);
    expect(outcome.reply).toMatchObject({ changed: false });
  });

  it.each([
    [{ canvasId: "nowhere" }, "NOT_FOUND", "找不到画布或打包节点的内部画布。"],
    [{ path: ["a"] }, "NOT_FOUND", "找不到画布或打包节点的内部画布。"],
    [{ path: "p" }, "INVALID_PARAMETERS", "参数格式无效。"],
    [{ canvasId: "bad id" }, "INVALID_PARAMETERS", "参数格式无效。"],
  ])("canvas.open %j fails", (parameters, code, message) => {
    expect(failure(sampleState(), { op: "canvas.open", ...parameters })).toMatchObject({ code, message, index: 0 });
  });

  it("opening a closed tab reopens it and closes the panel", () => {
    const state = sampleState({ closedTabs: new Set(["side"]), view: { ...sampleState().view, panel: "library" } });
    const outcome = run(state, { op: "canvas.open", canvasId: "side" });
    expect(outcome.state.closedTabs.has("side")).toBe(false);
    expect(outcome.state.view.panel).toBeNull();
    expect(outcome.state.location).toEqual(side);
  });
});

describe("canvas.close", () => {
  it.each([
    ["the open canvas by default", [], { location: side }],
    ["the main canvas by an empty path", [{ path: [] }], { location: side }],
    ["another tab, keeping the open canvas", [{ canvasId: "side" }], { location: mainLocation }],
  ])("closes %s", (_name, parameters, result) => {
    const outcome = run(sampleState(), { op: "canvas.close", ...(parameters[0] ?? {}) });
    expect(values(outcome)).toEqual([result]);
  });

  it("goes to the parent of a nested tab, and to no canvas after the last one", () => {
    const outcome = run(
      sampleState(),
      { op: "canvas.open", path: ["p"] },
      { op: "canvas.close" },
      { op: "canvas.close", canvasId: "side" },
      { op: "canvas.close" },
    );
    expect(values(outcome)).toEqual([packed, { location: mainLocation }, { location: mainLocation }, { location: null }]);
    expect(outcome.state.view.focus).toBe(false);
    const after = run(outcome.state, { op: "graph.inspect" });
    expect(after.reply).toMatchObject({ code: "NO_CANVAS", message: "没有当前画布。请先执行 canvas.open。" });
  });

  it.each([
    [{ canvasId: "side" }, "closed already", "NOT_FOUND", "标签没有打开。"],
    [{ path: ["p"] }, "a nested canvas without a tab", "NOT_FOUND", "标签没有打开。"],
  ])("refuses %j (%s)", (parameters, _why, code, message) => {
    const state = sampleState({ closedTabs: new Set(["side"]) });
    expect(failure(state, { op: "canvas.close", ...parameters })).toMatchObject({ code, message });
  });

  it("with no open canvas and no keys it is NO_CANVAS", () => {
    expect(failure(sampleState({ location: null }), { op: "canvas.close" })).toMatchObject({ code: "NO_CANVAS", message: "没有当前画布。请先执行 canvas.open。" });
  });
});

describe("canvas.create, canvas.rename and canvas.delete", () => {
  it("creates an untitled canvas with the next free number and opens it", () => {
    setLanguage("en");
    try {
      const outcome = run(sampleState(), { op: "canvas.create", id: "third" }, { op: "canvas.create" });
      const [first, second] = values(outcome) as { canvasId: string }[];
      expect(first).toEqual({ canvasId: "third", path: [] });
      expect(outcome.state.project.canvases.map((canvas) => canvas.title)).toEqual(["Side", "Canvas 2", "Canvas 3"]);
      expect(outcome.state.location).toEqual(second);
      expect(outcome.state.history.undo).toHaveLength(1);
    } finally {
      setLanguage("zh-CN");
    }
  });

  it.each([
    [{ id: "side" }, "CONFLICT", "画布 ID 已存在 side"],
    [{ title: "  " }, "INVALID_PARAMETERS", "参数格式无效。"],
  ])("canvas.create %j fails", (parameters, code, message) => {
    expect(failure(sampleState(), { op: "canvas.create", ...parameters })).toMatchObject({ code, message });
  });

  it.each([
    [{ canvasId: "side", title: " Renamed " }, { canvasId: "side", path: [], title: "Renamed" }, (state: ReturnType<typeof sampleState>) => state.project.canvases[0].title],
    [{ id: "side", title: "ById" }, { path: [], id: "side", title: "ById" }, (state: ReturnType<typeof sampleState>) => state.project.canvases[0].title],
    [{ title: "Top" }, { path: [], title: "Top" }, (state: ReturnType<typeof sampleState>) => state.project.title],
  ])("canvas.rename %j", (parameters, result, title) => {
    const outcome = run(sampleState(), { op: "canvas.rename", ...parameters });
    expect(values(outcome)).toEqual([result]);
    expect(title(outcome.state)).toBe((result as { title: string }).title);
  });

  it("canvas.rename of a missing canvas is NOT_FOUND", () => {
    expect(failure(sampleState(), { op: "canvas.rename", canvasId: "gone", title: "x" })).toMatchObject({ code: "NOT_FOUND", message: "找不到要重命名的画布。" });
  });

  it("deleting the main canvas empties it, closes its tab and keeps the independent canvases", () => {
    const outcome = run(sampleState(), { op: "canvas.open", path: ["p"] }, { op: "canvas.delete", path: [] }, { op: "canvas.list" });
    const [, deleted, tabs] = values(outcome);
    expect(deleted).toEqual({ location: side });
    expect(tabs).toEqual([
      { location: mainLocation, title: "主画布", closed: true },
      { location: side, title: "Side", closed: false },
    ]);
    expect(outcome.state.project.nodes).toEqual([]);
    expect(outcome.state.project.canvases).toHaveLength(1);
  });

  it("deleting a nested canvas removes its packed node and goes to the parent", () => {
    const outcome = run(sampleState(), { op: "canvas.open", path: ["p"] }, { op: "canvas.delete" });
    expect(values(outcome)[1]).toEqual({ location: mainLocation });
    expect(outcome.state.project.nodes.map((node) => node.id)).not.toContain("p");
    expect(outcome.state.subgraphTabs).toEqual([]);
  });

  it("canvas.delete of a missing canvas is NOT_FOUND", () => {
    expect(failure(sampleState(), { op: "canvas.delete", canvasId: "gone" })).toMatchObject({ code: "NOT_FOUND", message: "找不到要删除的画布。" });
  });

  it("deleting another canvas keeps the open one", () => {
    const outcome = run(sampleState(), { op: "canvas.delete", canvasId: "side" });
    expect(values(outcome)).toEqual([{ location: mainLocation }]);
    expect(locationKey(outcome.state.location!)).toBe("");
  });
});
