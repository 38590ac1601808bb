import { describe, expect, it } from "vitest";
import { createSampleProject, newProject } from "../../document";
import type { RecentProject } from "../menus/recentProjects";
import { asksBeforeFileAction, initialAppState, type AppState, type FileAction } from "./appState";

const noProject = (): AppState =>
  initialAppState({ project: { ...newProject([], [], []), name: "" }, dirty: false, source: "未打开项目" }, false, "forward");
const openProject = (dirty: boolean): AppState =>
  initialAppState({ project: createSampleProject(), dirty, source: "本地草稿" }, false, "forward");

const recent: RecentProject = { kind: "local", target: "/projects/River.vellicor", name: "River", openedAt: 1 };
const replacing: Array<[string, FileAction]> = [
  ["new", { kind: "new" }],
  ["open", { kind: "open-local" }],
  ["open recent", { kind: "open-recent", item: recent }],
];
const recover: FileAction = { kind: "recover-draft", project: createSampleProject(), removedInputEdges: 0 };

describe("asking before a file action", () => {
  it.each(replacing)("%s asks while no project is open and the stored draft holds unsaved work", (_name, action) => {
    expect(asksBeforeFileAction(noProject(), action, () => true)).toBe(true);
    expect(asksBeforeFileAction(noProject(), action, () => false)).toBe(false);
  });

  it.each(replacing)("%s asks for an unsaved open document, whatever the draft says", (_name, action) => {
    let drafts = 0;
    const draftUnsaved = () => (drafts += 1) > 0;
    expect(asksBeforeFileAction(openProject(true), action, draftUnsaved)).toBe(true);
    expect(asksBeforeFileAction(openProject(false), action, draftUnsaved)).toBe(false);
    expect(drafts).toBe(0);
  });

  it("never asks to recover the draft, and signing out asks only for a cloud project", () => {
    expect(asksBeforeFileAction(noProject(), recover, () => true)).toBe(false);
    expect(asksBeforeFileAction(noProject(), { kind: "logout" }, () => true)).toBe(false);
    expect(asksBeforeFileAction(openProject(true), { kind: "logout" }, () => true)).toBe(false);
  });
});
