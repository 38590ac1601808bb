import { describe, expect, it } from "vitest";
import { builtinDefinitions, localizeBuiltin, packSelectedNodes, setSelection, type Project, type TaskNode } from "../../document";
import { setLanguage } from "../../shell/i18n/language";
import type { AutomationState } from "../state";
import { fail, failureSummary, imageNode, port, projectWith, sampleProject, succeed, tableNode, task, taskOf, type Action } from "./fixtures";

const preset = { id: "preset", title: "My preset", kind: "io" as const, color: "#123456", opacity: 1, glyph: "box" as const, inputs: [port("pi")], outputs: [] };
const withPreset = (): Project => ({ ...sampleProject(), templates: [preset] });

function packedProject(): Project {
  const graph = packSelectedNodes(setSelection(sampleProject(), ["a", "b"], []), "p");
  return { ...sampleProject(), nodes: graph.nodes, edges: graph.edges };
}

describe("node.create", () => {
  it("puts a comment with its note at the origin, last in the list and selected alone", () => {
    const project = projectWith([task("x", {}, { selected: true })]);
    const { value, project: after, reply } = succeed(project, [{ op: "node.create", id: "n", kind: "comment", note: "hi" }]);
    const node = value as TaskNode;
    expect(reply.changed).toBe(true);
    expect(after.nodes.map((entry) => [entry.id, entry.selected === true])).toEqual([
      ["x", false],
      ["n", true],
    ]);
    expect(node).toMatchObject({ id: "n", type: "task", position: { x: 0, y: 0 }, data: { kind: "comment", note: "hi", title: "Comment" } });
    expect(node).not.toHaveProperty("selected");
    expect({ ...taskOf(after, "n"), selected: undefined }).toEqual({ ...node, selected: undefined });
  });

  it.each<[string, Action, Partial<AutomationState>, (node: TaskNode) => void]>([
    ["no kind: the blank custom node, title kept as stored text", { op: "node.create", id: "n", at: { x: 5, y: 6 } }, {}, (node) => {
      expect(node.position).toEqual({ x: 5, y: 6 });
      expect(node.data).toMatchObject({ title: "自定义节点", kind: "io", glyph: "box", inputs: [], outputs: [] });
    }],
    ["a kind takes the stored built-in, untranslated", { op: "node.create", id: "n", kind: "table", table: { rows: 5 } }, {}, (node) => {
      expect(node.data.title).toBe("Table");
      expect(node.data.table).toMatchObject({ rows: 5, columns: 3 });
    }],
    ["a built-in preset comes from the state's localised built-ins, with fresh port ids", { op: "node.create", id: "n", templateId: "filter" }, {
      builtins: builtinDefinitions.map((definition) => localizeBuiltin(definition)),
    }, (node) => {
      expect(node.data.title).toBe("筛选记录");
      expect(node.data.inputs.map((entry) => entry.name)).toEqual(["记录", "上限", "条件"]);
      expect(node.data.inputs.map((entry) => entry.id)).not.toContain("rows");
      expect(node.data).not.toHaveProperty("templateId");
    }],
    ["a project preset records its id", { op: "node.create", id: "n", templateId: "preset", library: "project", title: "Own" }, {}, (node) => {
      expect(node.data).toMatchObject({ title: "Own", color: "#123456", templateId: "preset" });
    }],
    ["in=out mirrors the ports", { op: "node.create", id: "n", templateId: "filter", inEqualsOut: true }, {}, (node) => {
      expect(node.data.inEqualsOut).toBe(true);
      expect(node.data.outputs.map((entry) => entry.name)).toEqual(node.data.inputs.map((entry) => entry.name));
    }],
    ["a size object's extra keys are ignored", { op: "node.create", id: "n", kind: "comment", commentSize: { width: 200, height: 100, depth: 1 } }, {}, (node) => {
      expect(node.data.commentSize).toEqual({ width: 200, height: 100 });
    }],
  ])("%s", (_name, action, extra, check) => {
    const { value, project } = succeed(withPreset(), [action], extra);
    check(value);
    check(taskOf(project, "n"));
  });

  it("draws a new id when none is given", () => {
    const { value } = succeed(sampleProject(), [{ op: "node.create" }]);
    expect((value as TaskNode).id).toMatch(/^node-[0-9a-f]{32}$/);
  });
});

describe("node.update, table.cell, table.resize, node.delete", () => {
  it("updates a node and records a step even when nothing differs", () => {
    const { value, history, reply } = succeed(sampleProject(), [{ op: "node.update", id: "a", title: "a" }]);
    expect(reply.changed).toBe(true);
    expect(history.undo).toHaveLength(1);
    expect((value as TaskNode).data.title).toBe("a");
  });

  it("takes an image away with null and lays a table patch over the table", () => {
    const project = projectWith([imageNode("i"), tableNode("t")]);
    const { project: after } = succeed(project, [
      { op: "node.update", id: "i", image: null },
      { op: "node.update", id: "t", table: { columns: 4, showTitle: false } },
    ]);
    expect(taskOf(after, "i").data).not.toHaveProperty("image");
    expect(taskOf(after, "t").data.table).toMatchObject({ rows: 3, columns: 4, showTitle: false });
  });

  it("writes a cell counted from 1 and records a step also for an equal value", () => {
    const project = projectWith([tableNode("t")]);
    const first = succeed(project, [{ op: "table.cell", id: "t", row: 2, column: 3, value: "x" }]);
    expect(first.value).toEqual({ id: "t", row: 2, column: 3, value: "x" });
    expect(taskOf(first.project, "t").data.table!.cells).toEqual([[], ["", "", "x"]]);
    const again = succeed(first.project, [{ op: "table.cell", id: "t", row: 2, column: 3, value: "x" }]);
    expect(again.reply.changed).toBe(true);
    expect(again.history.undo).toHaveLength(1);
  });

  it("clamps a table's size and keeps its line sizes", () => {
    const node = tableNode("t");
    node.data.table = { ...node.data.table!, rowHeights: [40] };
    const { value, project } = succeed(projectWith([node]), [{ op: "table.resize", id: "t", width: 10, height: 10 }]);
    expect(value).toEqual({ width: 160, height: 150 });
    expect(taskOf(project, "t").data.tableSize).toEqual({ width: 160, height: 150 });
    expect(taskOf(project, "t").data.table!.rowHeights).toEqual([40]);
  });

  it("deletes nodes with their wires and answers the ids as given", () => {
    const { value, project } = succeed(sampleProject(), [{ op: "node.delete", ids: ["a", "a"] }]);
    expect(value).toEqual(["a", "a"]);
    expect(project.nodes.map((node) => node.id)).toEqual(["b", "g", "c"]);
    expect(project.edges).toEqual([]);
  });
});

describe("failures of the node operations", () => {
  it.each<[string, Project, Action, Partial<AutomationState>, object]>([
    ["kind and templateId, before the canvas", sampleProject(), { op: "node.create", kind: "io", templateId: "filter" }, { location: null },
      { code: "CONFLICT", message: "kind 和 templateId 只能指定一个。" }],
    ["no open canvas", sampleProject(), { op: "node.create" }, { location: null }, { code: "NO_CANVAS", message: "没有当前画布。请先执行 canvas.open。" }],
    ["a canvas that is gone", sampleProject(), { op: "node.create" }, { location: { canvasId: "gone", path: [] } }, { code: "NO_CANVAS", message: "当前画布不存在。" }],
    ["an id in use", sampleProject(), { op: "node.create", id: "g" }, {}, { code: "CONFLICT", message: "对象 ID 已存在 g" }],
    ["an unknown preset", withPreset(), { op: "node.create", templateId: "zz" }, {}, { code: "NOT_FOUND", message: "找不到模板 zz" }],
    ["a project preset looked up among the built-ins", withPreset(), { op: "node.create", templateId: "preset" }, {}, { code: "NOT_FOUND", message: "找不到模板 preset" }],
    ["in=out on a comment", sampleProject(), { op: "node.create", kind: "comment", inEqualsOut: true }, {}, { code: "CONFLICT", message: "此节点不支持 in=out。" }],
    ["a note on an io node", sampleProject(), { op: "node.create", kind: "io", note: "x" }, {}, { code: "CONFLICT", message: "仅 Comment 可设置说明正文和尺寸。" }],
    ["an image size on a comment", sampleProject(), { op: "node.create", kind: "comment", imageSize: { width: 200, height: 200 } }, {}, { code: "CONFLICT", message: "图片设置只能用于图片节点。" }],
    ["a table size on an image", sampleProject(), { op: "node.create", kind: "image", tableSize: { width: 200, height: 200 } }, {}, { code: "CONFLICT", message: "表格设置只能用于表格节点。" }],
    ["an unknown kind", sampleProject(), { op: "node.create", kind: "shape" }, {}, { code: "INVALID_PARAMETERS", paths: ["kind"] }],
    ["an unknown key", sampleProject(), { op: "node.create", zzz: 1 }, {}, { code: "INVALID_PARAMETERS", paths: [""] }],
    ["a comment smaller than allowed", sampleProject(), { op: "node.create", kind: "comment", commentSize: { width: 100, height: 90 } }, {}, { code: "INVALID_PARAMETERS", paths: ["commentSize.width"] }],
    ["a null position", sampleProject(), { op: "node.create", at: null }, {}, { code: "INVALID_PARAMETERS", paths: ["at"] }],
    ["updating a missing node", sampleProject(), { op: "node.update", id: "zz" }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["updating a group", sampleProject(), { op: "node.update", id: "g" }, {}, { code: "CONFLICT", message: "对象不是节点 g" }],
    ["in=out on a comment node", sampleProject(), { op: "node.update", id: "c", inEqualsOut: true }, {}, { code: "CONFLICT", message: "此节点不支持 in=out。" }],
    ["a comment size on an io node", sampleProject(), { op: "node.update", id: "a", commentSize: { width: 200, height: 100 } }, {}, { code: "CONFLICT", message: "仅 Comment 可设置说明正文和尺寸。" }],
    ["image null on a table node", projectWith([tableNode("t")]), { op: "node.update", id: "t", image: null }, {}, { code: "CONFLICT", message: "图片设置只能用于图片节点。" }],
    ["a table patch on a node without a table", sampleProject(), { op: "node.update", id: "a", table: { rows: 2 } }, {}, { code: "CONFLICT", message: "表格设置只能用于表格节点。" }],
    ["a cell of a node without a table", sampleProject(), { op: "table.cell", id: "a", row: 1, column: 1, value: "" }, {}, { code: "NOT_FOUND", message: "该节点不包含表格。" }],
    ["a cell below the last row", projectWith([tableNode("t")]), { op: "table.cell", id: "t", row: 4, column: 1, value: "" }, {}, { code: "CONFLICT", message: "单元格超出了当前表格范围。" }],
    ["a cell right of the last column", projectWith([tableNode("t")]), { op: "table.cell", id: "t", row: 1, column: 4, value: "" }, {}, { code: "CONFLICT", message: "单元格超出了当前表格范围。" }],
    ["row 0", projectWith([tableNode("t")]), { op: "table.cell", id: "t", row: 0, column: 1, value: "" }, {}, { code: "INVALID_PARAMETERS", paths: ["row"] }],
    ["a cell of a group", sampleProject(), { op: "table.cell", id: "g", row: 1, column: 1, value: "" }, {}, { code: "CONFLICT", message: "对象不是节点 g" }],
    ["resizing a node without a table", sampleProject(), { op: "table.resize", id: "a", width: 200, height: 200 }, {}, { code: "CONFLICT", message: "该节点不包含表格。" }],
    ["resizing to width 0", projectWith([tableNode("t")]), { op: "table.resize", id: "t", width: 0, height: 200 }, {}, { code: "INVALID_PARAMETERS", paths: ["width"] }],
    ["deleting a group", sampleProject(), { op: "node.delete", ids: ["a", "g"] }, {}, { code: "CONFLICT", message: "对象不是节点 g" }],
    ["deleting a missing node", sampleProject(), { op: "node.delete", ids: ["zz"] }, {}, { code: "NOT_FOUND", message: "找不到对象 zz" }],
    ["deleting an empty list", sampleProject(), { op: "node.delete", ids: [] }, {}, { code: "INVALID_PARAMETERS", paths: ["ids"] }],
  ])("%s", (_name, project, action, extra, expected) => {
    const reply = fail(project, action, extra);
    expect(reply).toMatchObject({ index: 0, op: action.op });
    expect(failureSummary(reply)).toEqual(expected);
  });

  it("refuses to delete an interface node of a packed canvas", () => {
    const project = packedProject();
    const inner = (project.nodes.find((node) => node.id === "p") as TaskNode).data.subgraph!;
    const inlet = inner.nodes.find((node) => node.type === "task" && node.data.boundary === "input")!;
    const reply = fail(project, { op: "node.delete", ids: [inlet.id] }, { location: { path: ["p"] } });
    expect(failureSummary(reply)).toEqual({ code: "CONFLICT", message: "不能删除打包接口节点 " + inlet.id });
  });

  it("names the untranslated message in English too", () => {
    setLanguage("en");
    try {
      expect(fail(sampleProject(), { op: "node.update", id: "g" }).message).toBe("对象不是节点 g");
    } finally {
      setLanguage("zh-CN");
    }
  });
});
