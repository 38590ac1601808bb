import { describe, expect, it } from "vitest";
import { buildLibraryCatalog } from "./catalog";
import { nodeText, preset, projectWith, scanOf } from "./fixtures/nodes";
import { mergeLibraryIntoProject } from "./merge";
import { groupPath } from "./places";

const catalogOf = (files: Record<string, string>, folders: string[] = []) => buildLibraryCatalog(scanOf(files, folders));

describe("merging the library into the project", () => {
  it("adds library nodes with groups for their folders, and gives the same project when nothing is new", () => {
    const catalog = catalogOf({ "A/B/a.json": nodeText("a", "Alpha"), "top.json": nodeText("t", "Top") }, ["A", "A/B", "Basic"]);
    const merged = mergeLibraryIntoProject(projectWith([]), catalog);
    expect(merged.libraryGroups.map(groupPath)).toEqual(["A", "A/B"]);
    const ab = merged.libraryGroups[1].id;
    expect(merged.templates.map((template) => [template.id, template.groupId])).toEqual([
      ["a", ab],
      ["t", undefined],
    ]);
    expect(mergeLibraryIntoProject(merged, catalog)).toBe(merged);
    expect(mergeLibraryIntoProject(merged, catalog, catalog)).toBe(merged);
  });

  it("after a refresh updates an unedited preset and keeps an edited one", () => {
    const previous = catalogOf({ "e.json": nodeText("e", "Edited"), "u.json": nodeText("u", "Unedited") });
    const project = mergeLibraryIntoProject(projectWith([]), previous);
    const edited = { ...project, templates: project.templates.map((template) => (template.id === "e" ? { ...template, opacity: 0.5 } : template)) };
    const next = catalogOf({ "e.json": nodeText("e", "Edited", { color: "#112233" }), "N/u.json": nodeText("u", "Renamed") }, ["N"]);
    const merged = mergeLibraryIntoProject(edited, next, previous);
    expect(merged.templates[0]).toBe(edited.templates[0]);
    expect(merged.templates[1].title).toBe("Renamed");
    expect(merged.templates[1].groupId).toBe(merged.libraryGroups.find((group) => groupPath(group) === "N")!.id);
    // Without the previous catalog nothing the project has is touched.
    expect(mergeLibraryIntoProject(edited, next).templates[1]).toBe(edited.templates[1]);
  });

  it("does not import a node whose title another preset holds or that is reserved", () => {
    const project = projectWith([preset("mine", "Shared")]);
    const catalog = catalogOf({ "x.json": nodeText("x", "  SHARED "), "y.json": nodeText("y", "Free") });
    expect(mergeLibraryIntoProject(project, catalog).templates.map((template) => template.id)).toEqual(["mine", "y"]);
    // Two library nodes of one title: the first comes in, the second clashes with it.
    const twice = catalogOf({ "1.json": nodeText("one", "Same"), "2.json": nodeText("two", "same") });
    expect(mergeLibraryIntoProject(projectWith([]), twice).templates.map((template) => template.id)).toEqual(["one"]);
  });

  it("lets an updated preset keep its own title and take a new one that is free", () => {
    const previous = catalogOf({ "u.json": nodeText("u", "Old") });
    const project = mergeLibraryIntoProject(projectWith([preset("other", "Taken")]), previous);
    const sameTitle = catalogOf({ "u.json": nodeText("u", "Old", { opacity: 0.25 }) });
    expect(mergeLibraryIntoProject(project, sameTitle, previous).templates[1].opacity).toBe(0.25);
    const clash = catalogOf({ "u.json": nodeText("u", "taken") });
    expect(mergeLibraryIntoProject(project, clash, previous)).toBe(project);
  });
});
