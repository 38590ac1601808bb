import { describe, expect, it } from "vitest";
import { builtinEntries } from "../document";
import { buildLibraryCatalog } from "./catalog";
import { nodeText, preset, projectWith, scanOf } from "./fixtures/nodes";
import { buildPanelCatalog } from "./panelCatalog";

describe("panel catalog", () => {
  it("shows the presets where they belong and marks the ones the library lacks or holds otherwise", () => {
    const catalog = buildLibraryCatalog(
      scanOf({ "A/same.json": nodeText("same", "Same"), "moved.json": nodeText("moved", "Moved"), "A/edited.json": nodeText("edited", "Edited") }, ["A"], ["x.json"]),
    );
    const project = projectWith(
      [preset("same", "Same", "ga"), preset("moved", "Moved", "ga"), preset("edited", "Edited!", "ga"), preset("new", "New", "gb")],
      [
        { id: "ga", title: "A", path: "A" },
        { id: "gb", title: "Deep", path: "B/C/D" },
        { id: "gs", title: "Sys", path: "Basic/Sub" },
      ],
    );
    const panel = buildPanelCatalog(project, catalog);
    expect(panel.entries.slice(0, builtinEntries.length)).toEqual(builtinEntries);
    expect(panel.entries.slice(builtinEntries.length).map((entry) => entry.path)).toEqual(["A/edited.json", "A/moved.json", "A/same.json", "B/C/D/new.json"]);
    expect(panel.folders).toEqual(["A", "B", "B/C", "B/C/D", "Basic"]);
    expect([...panel.unsaved].sort()).toEqual(["edited", "moved", "new"]);
    expect(panel.errors).toBe(catalog.errors);
    expect(buildPanelCatalog(project, catalog)).toBe(panel);
  });
});
