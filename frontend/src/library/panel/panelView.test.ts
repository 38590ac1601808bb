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

  it("keeps the folders a search leaves as they were, and renews a folder whose subtree changed", () => {
    setLanguage("en");
    const catalog = panel();
    const all = layoutPanel(catalog, "");
    const rows = layoutPanel(catalog, "rows", all);
    // Only "Fresh rows" in A/B matches: A/B and A change, the empty folder keeps its node.
    expect(rows.nodes.get("Empty")).toBe(all.nodes.get("Empty"));
    expect(rows.nodes.get("A/B")).not.toBe(all.nodes.get("A/B"));
    expect(rows.nodes.get("A")).not.toBe(all.nodes.get("A"));
    const again = layoutPanel(catalog, "row", rows);
    expect(again.nodes.get("A/B")).toBe(rows.nodes.get("A/B"));
    expect(again.nodes.get("A")).toBe(rows.nodes.get("A"));
    expect(again.nodes.get("Empty")).toBe(rows.nodes.get("Empty"));
    const fresh = layoutPanel(catalog, "fresh", again);
    expect(fresh.nodes.get("A/B")).toBe(again.nodes.get("A/B"));
    const kept = layoutPanel(catalog, "kept", fresh);
    expect(kept.nodes.get("A/B")).not.toBe(fresh.nodes.get("A/B"));
    expect(kept.nodes.get("A")).not.toBe(fresh.nodes.get("A"));
    expect(kept.nodes.get("A")?.folders[0]).toBe(kept.nodes.get("A/B"));
    expect(kept.nodes.get("Empty")).toBe(fresh.nodes.get("Empty"));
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
