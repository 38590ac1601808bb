import { afterEach, describe, expect, it, vi } from "vitest";
import { createSampleProject, newProject } from "../../document";
import { writeWorkspaceDraft } from "../../document/files";
import { initialAppState, type AppState } from "./appState";
import { writeDraftNow } from "./useDraftAutosave";

vi.mock("../../document/files", async (original) => ({
  ...(await original<typeof import("../../document/files")>()),
  writeWorkspaceDraft: vi.fn(),
}));

const cloudProject = { id: "8e2c1d54-0f3b-4a8e-9c77-5b1f2e3d4c5a", name: "Cloud", revision: 1, updatedAt: 1 };
const state = (open: boolean, dirty: boolean, cloud: boolean): AppState => ({
  ...initialAppState(
    open ? { project: createSampleProject(), dirty, source: "本地草稿" } : { project: { ...newProject(), name: "" }, dirty: false, source: "未打开项目" },
    false,
    "forward",
  ),
  cloudProject: cloud ? cloudProject : null,
});

afterEach(() => vi.mocked(writeWorkspaceDraft).mockReset());

describe("the draft written after a view failed", () => {
  it.each([
    ["no project", state(false, false, false), undefined],
    ["a saved local project", state(true, false, false), false],
    ["an unsaved local project", state(true, true, false), true],
    ["a saved cloud project, whose draft stays the local document's", state(true, false, true), undefined],
    ["an unsaved cloud project", state(true, true, true), true],
  ])("%s", (_name, current, written) => {
    writeDraftNow(current);
    const calls = vi.mocked(writeWorkspaceDraft).mock.calls;
    if (written === undefined) expect(calls).toEqual([]);
    else expect(calls).toEqual([[current.document.project, written]]);
  });
});
