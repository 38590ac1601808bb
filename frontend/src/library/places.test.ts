import { describe, expect, it } from "vitest";
import { preset, projectWith } from "./fixtures/nodes";
import { ensureLibraryGroups, groupPath, templateLibraryEntries } from "./places";

describe("group folders", () => {
  it.each([
    [{ id: "library-1", title: "Ignored", path: "A/B" }, "A/B"],
    [{ id: "library-1", title: "A/B", path: "../x" }, "A_B"],
    [{ id: "library-1", title: "A/B" }, "A_B"],
    [{ id: "library-1", title: ' x:y*z?"<>|\t. . ' }, "x_y_z______"],
    [{ id: "library-1", title: "..." }, "library-1"],
    [{ id: "library-1", title: ".hidden" }, "library-1"],
  ])("%j stands for %j", (group, path) => {
    expect(groupPath(group)).toBe(path);
  });

  it("adds groups for missing folders and their ancestors, never for the system group", () => {
    const groups = [{ id: "g", title: "A", path: "A" }];
    const ensured = ensureLibraryGroups(groups, ["A/B/C", "", "Basic", "basic/x", "A/B"]);
    expect(ensured.slice(1).map((group) => [group.title, group.path])).toEqual([
      ["B", "A/B"],
      ["C", "A/B/C"],
    ]);
    expect(ensured.slice(1).every((group) => group.id.startsWith("library-"))).toBe(true);
    expect(ensureLibraryGroups(groups, ["A", "Basic"])).toBe(groups);
    expect(() => ensureLibraryGroups(groups, ["a//b"])).toThrow("节点库路径包含无效的文件夹或文件名。");
  });

  it("places presets in their group's folder; the system group and missing groups mean the top level", () => {
    const project = projectWith(
      [preset("p1", "One", "g-a"), preset("p2", "Two", "g-basic"), preset("p3", "Three", "g-missing"), preset("p4", "Four")],
      [
        { id: "g-a", title: "A", path: "A/B" },
        { id: "g-basic", title: "Basic", path: "Basic" },
      ],
    );
    expect(templateLibraryEntries(project).map((entry) => entry.path)).toEqual(["A/B/p1.json", "p2.json", "p3.json", "p4.json"]);
  });
});
