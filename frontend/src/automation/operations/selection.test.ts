import { describe, expect, it } from "vitest";
import { graphAtLocation, type CanvasLocation } from "../../document";
import { failure, run, sampleState, values } from "../fixtures";
import type { AutomationState } from "../state";

const side: CanvasLocation = { canvasId: "side", path: [] };
const nodesAt = (state: AutomationState, location: CanvasLocation = state.location!) => graphAtLocation(state.project, location)!.nodes;
const positionOf = (state: AutomationState, id: string, location?: CanvasLocation) => nodesAt(state, location).find((node) => node.id === id)!.position;

describe("selection.set and selection.delete", () => {
  it("selects exactly the listed objects without changing the document's history", () => {
    const outcome = run(sampleState(), { op: "selection.set", nodes: ["a", "f"], edges: ["w2"] });
    expect(values(outcome)).toEqual([{ nodes: ["a", "f"], edges: ["w2"] }]);
    expect(outcome.reply).toMatchObject({ changed: false });
    expect(outcome.state.history.undo).toHaveLength(0);
    expect(nodesAt(outcome.state).filter((node) => node.selected).map((node) => node.id).sort()).toEqual(["a", "f"]);
  });

  it("an empty selection.set clears the selection", () => {
    const outcome = run(sampleState(), { op: "selection.set", nodes: ["a"] }, { op: "selection.set" });
    expect(values(outcome)[1]).toEqual({ nodes: [], edges: [] });
    expect(nodesAt(outcome.state).some((node) => node.selected)).toBe(false);
  });

  it.each([
    [{ nodes: ["zz"] }, "NOT_FOUND", "找不到对象 zz"],
    [{ edges: ["a"] }, "NOT_FOUND", "找不到连线 a"],
    [{ nodes: "a" }, "INVALID_PARAMETERS", "参数格式无效。"],
  ])("selection.set %j fails", (parameters, code, message) => {
    expect(failure(sampleState(), { op: "selection.set", ...parameters })).toMatchObject({ code, message });
  });

  it("selection.delete removes the selected objects with their wires as one undo step", () => {
    const outcome = run(sampleState(), { op: "selection.set", nodes: ["a"] }, { op: "selection.delete" });
    expect(values(outcome)).toEqual([{ nodes: ["a"], edges: [] }, null]);
    expect(outcome.state.project.edges).toEqual([]);
    expect(outcome.state.history.undo).toHaveLength(1);
  });

  it("selection.delete with nothing selected still records a step", () => {
    const outcome = run(sampleState(), { op: "selection.delete" });
    expect(outcome.reply).toMatchObject({ changed: true });
    expect(outcome.state.history.undo).toHaveLength(1);
  });
});

describe("clipboard", () => {
  it.each([
    ["clipboard.copy", undefined],
    ["clipboard.cut", "cut"],
  ])("%s takes the selection", (op, cut) => {
    const outcome = run(sampleState(), { op: "selection.set", nodes: ["f"] }, { op });
    expect(values(outcome)[1]).toEqual(["f", "c"]);
    expect(outcome.state.clipboard?.cutIds !== undefined).toBe(cut !== undefined);
    expect(outcome.reply).toMatchObject({ changed: false });
  });

  it.each(["clipboard.copy", "clipboard.cut"])("%s with nothing selected is EMPTY_SELECTION", (op) => {
    expect(failure(sampleState(), { op })).toMatchObject({ code: "EMPTY_SELECTION", message: "没有选中可复制的对象。" });
  });

  it("paste without a clipboard is EMPTY_CLIPBOARD", () => {
    expect(failure(sampleState(), { op: "clipboard.paste" })).toMatchObject({ code: "EMPTY_CLIPBOARD", message: "剪贴板为空。" });
  });

  it("copies pasted twice on the same canvas land 28 and 56 away", () => {
    const outcome = run(
      sampleState(),
      { op: "selection.set", nodes: ["b"] },
      { op: "clipboard.copy" },
      { op: "clipboard.paste" },
      { op: "clipboard.paste" },
    );
    const [, , first, second] = values(outcome) as string[][];
    expect(first).toHaveLength(1);
    expect(first[0]).not.toBe("b");
    expect(positionOf(outcome.state, first[0])).toEqual({ x: 428, y: 48 });
    expect(positionOf(outcome.state, second[0])).toEqual({ x: 456, y: 76 });
    expect(outcome.state.clipboard?.pasteCount).toBe(2);
    expect(outcome.state.history.undo).toHaveLength(1);
  });

  it("a paste at a point puts the fragment's corner there", () => {
    const outcome = run(sampleState(), { op: "selection.set", nodes: ["b"] }, { op: "clipboard.copy" }, { op: "clipboard.paste", at: { x: -5, y: 7 } });
    const [id] = values(outcome)[2] as string[];
    expect(positionOf(outcome.state, id)).toEqual({ x: -5, y: 7 });
  });

  it("a cut pasted on another canvas moves the nodes, and a second paste inserts copies", () => {
    const outcome = run(
      sampleState(),
      { op: "selection.set", nodes: ["b"] },
      { op: "clipboard.cut" },
      { op: "canvas.open", canvasId: "side" },
      { op: "clipboard.paste" },
      { op: "clipboard.paste" },
    );
    const [, , , moved, copied] = values(outcome) as string[][];
    expect(moved).toHaveLength(1);
    expect(copied).toHaveLength(1);
    expect(copied[0]).not.toBe(moved[0]);
    expect(outcome.state.project.nodes.map((node) => node.id)).not.toContain("b");
    expect(nodesAt(outcome.state, side).map((node) => node.id)).toEqual(["s", moved[0], copied[0]]);
    expect(outcome.state.clipboard?.cutIds).toBeUndefined();
  });

  it("a packed node cut cannot be pasted into its own inner canvas", () => {
    const state = sampleState();
    expect(failure(state, { op: "selection.set", nodes: ["p"] }, { op: "clipboard.cut" }, { op: "canvas.open", path: ["p"] }, { op: "clipboard.paste" })).toMatchObject({
      code: "CONFLICT",
      message: "不能将节点剪切到它自己的内部画布。",
      index: 3,
    });
  });

  it.each([
    ["clipboard.cut", null],
    ["clipboard.copy", "copy"],
  ])("clipboard.cancel after %s", (op, mode) => {
    const outcome = run(sampleState(), { op: "selection.set", nodes: ["a"] }, { op }, { op: "clipboard.cancel" }, { op: "project.status" });
    const status = values(outcome)[3] as { clipboard: { mode: string } | null };
    expect(status.clipboard?.mode ?? null).toBe(mode);
  });
});
