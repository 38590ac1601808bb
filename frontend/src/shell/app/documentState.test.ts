import { describe, expect, it } from "vitest";
import { addCanvas, createClipboard, createSampleProject, locationKey, mainLocation, type Project } from "../../document";
import { hasProject, initialAppState, isDirty, type AppState } from "./appState";
import { applyHistoryStep, applyProjectUpdate, openDocumentState, replaceDocumentState, switchLocationState, withViewport } from "./documentState";

function startState(dirty = false): AppState {
  return initialAppState({ project: createSampleProject(), dirty, source: "示例项目" }, false, "forward");
}

const rename = (name: string) => (project: Project) => (project.name === name ? project : { ...project, name });

describe("applying edits", () => {
  it("leaves the state itself when the update returns the same project", () => {
    const state = startState();
    expect(applyProjectUpdate(state, (project) => project, true)).toBe(state);
    expect(applyProjectUpdate(state, rename(state.document.project.name), true)).toBe(state);
  });

  it("records one undo step per edit without a group, and none for unrecorded edits", () => {
    let state = startState();
    for (const name of ["a", "ab", "abc"]) state = applyProjectUpdate(state, rename(name), true);
    expect(state.document.history.undo).toHaveLength(3);
    expect(isDirty(state)).toBe(true);
    state = applyProjectUpdate(state, (project) => withViewport(project, mainLocation, { x: 5, y: 6, zoom: 1.5 }), false);
    expect(state.document.history.undo).toHaveLength(3);
    for (let step = 0; step < 3; step += 1) state = applyHistoryStep(state, "undo");
    expect(state.document.project.name).toBe(createSampleProject().name);
    expect(isDirty(state)).toBe(false);
    // The restored snapshot keeps the current viewport.
    expect(state.document.project.viewport).toEqual({ x: 5, y: 6, zoom: 1.5 });
    expect(applyHistoryStep(state, "undo")).toBe(state);
  });

  it("joins the edits of one group into one step, each with a new revision", () => {
    let state = startState();
    const group = {};
    const revisions: number[] = [];
    for (let index = 0; index < 10; index += 1) {
      state = applyProjectUpdate(state, rename("step " + index), true, group);
      revisions.push(state.document.history.revision);
    }
    expect(new Set(revisions).size).toBe(10);
    expect(state.document.history.undo).toHaveLength(1);
    state = applyProjectUpdate(state, rename("alone"), true);
    expect(state.document.history.undo).toHaveLength(2);
    state = applyHistoryStep(applyHistoryStep(state, "undo"), "undo");
    expect(isDirty(state)).toBe(false);
    state = applyHistoryStep(state, "redo");
    expect(state.document.project.name).toBe("step 9");
  });

  it("starts a dirty draft unsaved and a clean one saved", () => {
    expect(isDirty(startState(true))).toBe(true);
    expect(isDirty(startState(false))).toBe(false);
  });
});

describe("replacing the document", () => {
  it("starts clean at the main canvas, keeps a copied fragment without its cut mark and counts the generation", () => {
    let state = startState();
    state = applyProjectUpdate(state, rename("edited"), true);
    const clipboard = createClipboard(state.document.project, state.document.project, mainLocation, true)!;
    state = { ...state, clipboard, nestedTabs: [{ path: ["x"] }], closedTabs: new Set(["x"]), searchOpen: true, panel: "library" };
    const next = replaceDocumentState(state, addCanvas(createSampleProject(), "canvas-2"), "新项目");
    expect(next.generation).toBe(state.generation + 1);
    expect(next.fileState).toBe("新项目");
    expect(isDirty(next)).toBe(false);
    expect(next.document.history.undo).toEqual([]);
    expect(next.chosenLocation && locationKey(next.chosenLocation)).toBe("");
    expect(next.nestedTabs).toEqual([]);
    expect(next.closedTabs.size).toBe(0);
    expect(next.searchOpen).toBe(false);
    expect(next.panel).toBeNull();
    expect(next.clipboard?.fragment).toBe(clipboard.fragment);
    expect(next.clipboard?.cutIds).toBeUndefined();
  });

  it("shows nothing when no project is open", () => {
    const next = replaceDocumentState(startState(), createSampleProject(), "未打开项目");
    expect(next.chosenLocation).toBeNull();
    expect(hasProject(next)).toBe(false);
    expect(isDirty(applyProjectUpdate(next, rename("x"), true))).toBe(false);
  });

  it("leaves an open cloud project, emptying the clipboard, and takes the save target", () => {
    const base = startState();
    const clipboard = createClipboard(base.document.project, base.document.project, mainLocation, false)!;
    const inCloud: AppState = { ...base, clipboard, cloudProject: { id: "p", name: "P", revision: 1, updatedAt: 0 } };
    const opened = openDocumentState(inCloud, createSampleProject(), "已打开", { kind: "desktop", path: "/tmp/a.vellicor" });
    expect(opened.clipboard).toBeNull();
    expect(opened.cloudProject).toBeNull();
    expect(opened.saveTarget).toEqual({ kind: "desktop", path: "/tmp/a.vellicor" });
    expect(openDocumentState({ ...base, clipboard }, createSampleProject(), "新项目").clipboard).not.toBeNull();
  });
});

describe("switching canvases", () => {
  it("stores the viewport of the canvas being left without an undo step", () => {
    const state = { ...startState(), panel: "inspector" as const };
    const next = switchLocationState(state, mainLocation, { canvasId: "c", path: [] }, { x: 1, y: 2, zoom: 0.5 });
    expect(next.document.project.viewport).toEqual({ x: 1, y: 2, zoom: 0.5 });
    expect(next.document.history).toBe(state.document.history);
    expect(next.chosenLocation).toEqual({ canvasId: "c", path: [] });
    expect(next.panel).toBeNull();
  });
});
