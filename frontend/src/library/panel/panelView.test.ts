import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../../shell/i18n";
import { buildLibraryCatalog } from "../catalog";
import { nodeText, preset, projectWith, scanOf } from "../fixtures/nodes";
import { buildPanelCatalog } from "../panelCatalog";
import { entrySummary, layoutPanel } from "./panelView";

const groups = [
  { id: "ga", title: "A", path: "A" },
  { id: "gb", title: "B", path: "A/B" },
  { id: "ge", title: "Empty", path: "Empty" },
];

function panel() {
  const library = buildLibraryCatalog(scanOf({ "A/B/kept.json": nodeText("kept", "Kept") }, ["A", "A/B"]));
  const project = projectWith([preset("kept", "Kept", "gb"), preset("fresh", "Fresh rows", "gb"), preset("top", "Top")], groups);
  return buildPanelCatalog(project, library);
}

const titles = (layout: ReturnType<typeof layoutPanel>, folder: string) => (layout.entries.get(folder) ?? []).map((entry) => entry.definition.title);

afterEach(() => setLanguage("zh-CN"));

describe("library panel layout", () => {
  it("groups entries under their folders and folders under their parents, and marks every folder above an unsaved preset", () => {
    const layout = layoutPanel(panel(), "");
    expect(layout.folders.get("")).toEqual(["A", "Basic", "Empty"]);
    expect(layout.folders.get("A")).toEqual(["A/B"]);
    expect(titles(layout, "A/B")).toEqual(["Fresh rows", "Kept"]);
    expect(titles(layout, "")).toEqual(["Top"]);
    expect([...layout.unsavedFolders].sort()).toEqual(["A", "A/B"]);
    expect(layout.searching).toBe(false);
  });

  it.each([
    ["en", " ROWS ", ["Fresh rows"], []],
    ["en", "note", [], ["comment"]],
    ["en", "reroute", [], ["dot"]],
    ["zh-CN", "备注", [], ["comment"]],
    ["zh-CN", "转接", [], ["dot"]],
    ["zh-CN", "rows", ["Fresh rows"], []],
  ] as const)("in %s the query %j finds presets %j and built-ins of kinds %j", (language, query, presets, kinds) => {
    setLanguage(language);
    const layout = layoutPanel(panel(), query);
    expect(titles(layout, "A/B")).toEqual(presets);
    expect((layout.entries.get("Basic") ?? []).map((entry) => entry.definition.kind)).toEqual(kinds);
    // Folders stay whatever the search finds.
    expect(layout.folders.get("")).toEqual(["A", "Basic", "Empty"]);
    expect(layout.searching).toBe(true);
  });

  it("shows built-ins in the interface language", () => {
    setLanguage("en");
    const comment = layoutPanel(panel(), "").entries.get("Basic")?.find((entry) => entry.definition.kind === "comment");
    expect(comment?.builtin).toBe(true);
    expect(comment?.definition.title).toBe("Comment");
  });

  it.each([
    [{ kind: "comment" }, "Comment"],
    [{ kind: "image" }, "Linked or embedded image"],
    [{ kind: "dot" }, "Wire routing"],
    [{ table: { rows: 3, columns: 4 } }, "3 rows · 4 columns"],
    [{}, "1 in · 0 out"],
  ])("summarises %j as %j", (extra, expected) => {
    setLanguage("en");
    expect(entrySummary({ ...preset("x", "X"), ...extra } as Parameters<typeof entrySummary>[0])).toBe(expected);
  });
});
