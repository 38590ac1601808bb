import { describe, expect, it } from "vitest";
import { preset, projectWith } from "./fixtures/nodes";
import { addLibraryGroup, moveTemplatesToGroup, removeLibraryGroup } from "./groupEdits";
import { groupPath } from "./places";

const readOnly = "系统节点分组为只读。";

describe("library group edits", () => {
  it("adds a folder with its missing ancestors, and nothing twice", () => {
    const project = projectWith([], [{ id: "g", title: "A", path: "A" }]);
    const added = addLibraryGroup(project, "A/B/C");
    expect(added.libraryGroups.map(groupPath)).toEqual(["A", "A/B", "A/B/C"]);
    expect(addLibraryGroup(added, "A/B")).toBe(added);
    expect(() => addLibraryGroup(project, "BASIC/x")).toThrow(readOnly);
    expect(() => addLibraryGroup(project, "A/")).toThrow("节点库路径包含无效的文件夹或文件名。");
  });

  it("moves presets into a folder and back to the top level; the same project when nothing changes", () => {
    const project = projectWith([preset("p1", "One"), preset("p2", "Two")]);
    const moved = moveTemplatesToGroup(project, new Set(["p1", "p2"]), "X/Y");
    const groupId = moved.libraryGroups.find((group) => groupPath(group) === "X/Y")!.id;
    expect(moved.templates.map((template) => template.groupId)).toEqual([groupId, groupId]);
    expect(moveTemplatesToGroup(moved, new Set(["p1"]), "X/Y")).toBe(moved);
    const back = moveTemplatesToGroup(moved, new Set(["p1"]), "");
    expect(back.templates[0]).not.toHaveProperty("groupId");
    expect(back.templates[1]).toBe(moved.templates[1]);
    expect(moveTemplatesToGroup(project, new Set(["p1"]), "")).toBe(project);
    expect(() => moveTemplatesToGroup(project, new Set(["p1"]), "Basic")).toThrow(readOnly);
    expect(() => moveTemplatesToGroup(project, new Set(["math"]), "X")).toThrow(readOnly);
  });

  it("removes a folder: its presets go to the parent, folders below move up one level", () => {
    const project = projectWith(
      [preset("p1", "One", "ga"), preset("p2", "Two", "gab")],
      [
        { id: "ga", title: "A", path: "A" },
        { id: "gab", title: "B", path: "A/B" },
      ],
    );
    const removed = removeLibraryGroup(project, "A");
    expect(removed.libraryGroups.map((group) => [group.id, groupPath(group)])).toEqual([["gab", "B"]]);
    expect(removed.templates[0]).not.toHaveProperty("groupId");
    expect(removed.templates[1].groupId).toBe("gab");

    const nested = removeLibraryGroup(project, "A/B");
    expect(nested.libraryGroups.map(groupPath)).toEqual(["A"]);
    expect(nested.templates[1].groupId).toBe("ga");
    expect(removeLibraryGroup(nested, "Z")).not.toBe(nested);
  });

  it("refuses a removal that would make two groups of one folder, and the system group", () => {
    const project = projectWith(
      [],
      [
        { id: "ga", title: "A", path: "A" },
        { id: "gab", title: "B", path: "A/B" },
        { id: "gb", title: "B", path: "B" },
      ],
    );
    expect(() => removeLibraryGroup(project, "A")).toThrow("节点库已存在同名项目 B");
    expect(() => removeLibraryGroup(project, "basic")).toThrow(readOnly);
  });
});
