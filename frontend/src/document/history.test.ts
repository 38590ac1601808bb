import { describe, expect, it } from "vitest";
import { editingProject, independentLocation, nestedLocation } from "./fixtures/editing";
import { createHistory, keepViewports, recordHistory, takeHistoryStep, type EditHistory } from "./history";
import { graphAtLocation, mainLocation, updateAtLocation, type CanvasLocation } from "./locations";
import { moveNodes } from "./arrange";
import type { Project } from "./types";

/** The editor's document record: the project, its history and the saved revision. */
interface Doc {
  project: Project;
  history: EditHistory;
  saved: number;
}

const start = (): Doc => ({ project: editingProject(), history: createHistory(), saved: 0 });
const edit = (doc: Doc, group?: object, dx = 10): Doc => {
  const project = updateAtLocation(doc.project, mainLocation, (graph) => moveNodes(graph, ["b"], { x: dx, y: 0 }));
  return { ...doc, project, history: recordHistory(doc.history, doc.project, group) };
};
const step = (doc: Doc, direction: "undo" | "redo"): Doc => {
  const result = takeHistoryStep(doc.history, doc.project, direction);
  return result ? { ...doc, ...result } : doc;
};
const dirty = (doc: Doc) => doc.history.revision !== doc.saved;

describe("edit history", () => {
  it("coalesces only same-token edits after the first, and never after an undo", () => {
    const token = {};
    let doc = start();
    const original = doc.project;
    doc = edit(doc, token);
    doc = edit(doc, token);
    doc = edit(doc, token);
    expect(doc.history.undo).toHaveLength(1);
    expect(doc.history.revision).toBe(3);
    expect(doc.history.undo[0].project).toBe(original);
    doc = step(doc, "undo");
    expect(doc.project.nodes).toBe(original.nodes);
    expect(doc.history.redo).toHaveLength(1);
    expect(doc.history.group).toBeUndefined();
    doc = edit(doc, token);
    doc = edit(doc, token);
    expect(doc.history.undo).toHaveLength(1);
    expect(doc.history.redo).toEqual([]);
  });

  it("makes two steps of two edits without a token, or with a fresh history's first token", () => {
    let doc = edit(edit(start()));
    expect(doc.history.undo).toHaveLength(2);
    const token = {};
    const fresh = createHistory();
    expect(fresh.group).toBeUndefined();
    doc = edit({ ...start(), history: fresh }, token);
    expect(doc.history.undo).toHaveLength(1);
  });

  it("keeps the last 100 steps", () => {
    let doc = start();
    for (let index = 0; index < 101; index += 1) doc = edit(doc);
    expect(doc.history.undo).toHaveLength(100);
    expect(doc.history.undo[0].revision).toBe(1);
    for (let index = 0; index < 100; index += 1) doc = step(doc, "undo");
    expect(doc.history.revision).toBe(1);
    expect(takeHistoryStep(doc.history, doc.project, "undo")).toBeUndefined();
    expect(doc.history.undo.length + doc.history.redo.length).toBe(100);
  });

  it("tells saved and unsaved states apart by revision", () => {
    let doc = edit(edit(edit(start())));
    doc = { ...doc, saved: doc.history.revision };
    expect(doc.saved).toBe(3);
    doc = step(doc, "undo");
    expect(dirty(doc)).toBe(true);
    doc = edit(doc);
    expect(doc.history.revision).toBe(4);
    expect(dirty(doc)).toBe(true);

    let other = edit(start());
    other = { ...other, saved: other.history.revision };
    other = step(other, "undo");
    expect(dirty(other)).toBe(true);
    other = step(other, "redo");
    expect(dirty(other)).toBe(false);
    expect(createHistory(1).revision).toBe(1);
  });

  it("returns nothing with nothing to undo or redo", () => {
    const doc = start();
    expect(takeHistoryStep(doc.history, doc.project, "undo")).toBeUndefined();
    expect(takeHistoryStep(doc.history, doc.project, "redo")).toBeUndefined();
  });

  it.each<[string, CanvasLocation]>([
    ["main", mainLocation],
    ["independent", independentLocation],
    ["nested", nestedLocation],
  ])("undo keeps the current viewport of the %s canvas", (_, location) => {
    let doc = edit(start());
    const moved = { x: 99, y: 98, zoom: 2 };
    // Viewport changes are not recorded.
    doc = { ...doc, project: updateAtLocation(doc.project, location, () => ({ viewport: moved })) };
    doc = step(doc, "undo");
    expect(graphAtLocation(doc.project, location)!.viewport).toEqual(moved);
    expect(doc.project.nodes.find((node) => node.id === "b")!.position.x).toBe(400);
  });

  it("keeps the snapshot itself when the viewports agree and the stored viewport of a canvas only the snapshot has", () => {
    const project = editingProject();
    expect(keepViewports(project, { ...project })).toBe(project);
    const withoutSide = { ...project, canvases: [], viewport: undefined };
    const restored = takeHistoryStep({ ...createHistory(), undo: [{ project, revision: 0 }] }, withoutSide, "undo")!.project;
    expect(restored.canvases[0]).toBe(project.canvases[0]);
    expect("viewport" in restored).toBe(false);
  });
});
