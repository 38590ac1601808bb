import { describe, expect, it } from "vitest";
import { serializeNodeFile } from "../document";
import { buildLibraryCatalog } from "./catalog";
import { nodeText, preset, projectWith, scanOf } from "./fixtures/nodes";
import { moveTemplatesToGroup } from "./groupEdits";
import { countSavedPresets, planLibrarySave } from "./save";

const catalogOf = (files: Record<string, string>, folders: string[] = [], errors: string[] = []) => buildLibraryCatalog(scanOf(files, folders, errors));

describe("planning a library save", () => {
  it("writes a new preset and skips one the library holds unchanged", () => {
    const project = projectWith([preset("a", "Alpha"), preset("b", "Beta")]);
    const catalog = catalogOf({ "b.json": nodeText("b", "Beta") });
    const plan = planLibrarySave(project, ["a", "b"], catalog);
    expect(plan).toEqual([{ action: "write", path: "a.json", contents: serializeNodeFile(project.templates[0]) }]);
    expect(countSavedPresets(plan)).toBe(1);
  });

  it("keeps the library's file name when a preset moves to a new folder, creating the folder first", () => {
    const catalog = catalogOf({ "Old/file-name.json": nodeText("a", "Alpha") }, ["Old"]);
    const project = moveTemplatesToGroup(projectWith([{ ...preset("a", "Renamed") }]), new Set(["a"]), "New/Sub");
    const plan = planLibrarySave(project, ["a"], catalog);
    expect(plan).toEqual([
      { action: "folder", path: "New/Sub" },
      { action: "replace", path: "Old/file-name.json", destination: "New/Sub/file-name.json", contents: serializeNodeFile(project.templates[0]) },
    ]);
    expect(countSavedPresets(plan)).toBe(1);
  });

  it.each([
    ["a preset that is gone", [preset("a", "Alpha")], ["zz"], {}, [], "节点已不在当前库中，请刷新后再试。"],
    ["a built-in", [preset("a", "Alpha")], ["math"], {}, [], "节点已不在当前库中，请刷新后再试。"],
    ["a preset whose library file cannot be read", [preset("a", "Alpha")], ["a"], { "a.json": JSON.stringify({ id: "a", title: "Alpha", kind: 3 }) }, [], "待保存节点的库文件无法读取。"],
    ["a preset the library holds in two files", [preset("a", "Alpha 2")], ["a"], { "F/a.json": nodeText("a", "Alpha"), "a.json": nodeText("a", "Alpha") }, [], "两个节点文件的 ID 相同，请删除其中一个：a.json, F/a.json"],
    ["a title another library node holds", [preset("a", "Alpha")], ["a"], { "x.json": nodeText("x", "alpha ") }, [], "节点库中已有同名节点，请使用其他名称。"],
    ["a reserved title", [preset("a", "结果输出")], ["a"], {}, [], "节点库中已有同名节点，请使用其他名称。"],
    ["two presets whose titles differ in case and blanks", [preset("a", "Alpha"), preset("b", " ALPHA ")], ["a", "b"], {}, [], "节点库中已有同名节点，请使用其他名称。"],
    ["a file name another file takes", [preset("a", "Alpha")], ["a"], { "a.json": nodeText("other", "Other") }, [], "节点文件已存在 a.json"],
    ["a file name an unreadable file takes", [preset("a", "Alpha")], ["a"], {}, ["a.json"], "节点文件已存在 a.json"],
    ["a file name a folder takes", [preset("a", "Alpha")], ["a"], {}, [], "节点文件已存在 a.json", ["a.json"]],
  ])("refuses %s", (_, templates, ids, files, errors, message, folders: string[] = []) => {
    expect(() => planLibrarySave(projectWith(templates), ids, catalogOf(files, folders, errors))).toThrow(message);
  });

  it("lets a preset take the title and file name another preset of the same plan gives up", () => {
    const catalog = catalogOf({ "a.json": nodeText("a", "First"), "b.json": nodeText("b", "Second") });
    const project = projectWith([preset("a", "Third"), preset("b", "First")]);
    expect(planLibrarySave(project, ["a", "b"], catalog).map((request) => request.action)).toEqual(["replace", "replace"]);
    expect(() => planLibrarySave(project, ["b", "a"], catalog)).toThrow("节点库中已有同名节点，请使用其他名称。");
  });
});
