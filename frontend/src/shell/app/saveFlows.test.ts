import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSampleProject, newProject } from "../../document";
import { saveLocalProject } from "../../document/files";
import { initialAppState, isDirty, type AppState } from "./appState";
import { isAutomationBusy } from "./automationBridge";
import type { AppContext, AppRefs } from "./context";
import { createDeriver } from "./derive";
import { createDocumentCommands } from "./documentCommands";
import { createFileFlows, savingShownAfter } from "./fileFlows";
import { createStore } from "./store";

vi.mock("../../document/files", async (original) => ({
  ...(await original<typeof import("../../document/files")>()),
  saveLocalProject: vi.fn(),
}));

/** The editor with a local project that has a file to save to, and every busy flag the store has held. */
function setUp() {
  const library = { catalog: { folders: [], entries: [], errors: [] }, ready: false };
  const refs = {
    stage: { current: null },
    canvas: { current: null },
    drag: { current: null },
    gesture: { current: null },
    reveal: { current: null },
    remembered: { current: null },
    working: { current: false },
    library: { current: library },
    localLibrary: { current: library },
    cloudLibrary: { current: library },
    start: { current: { project: { ...newProject(), name: "" }, dirty: false, source: "未打开项目" } },
  } as unknown as AppRefs;
  const local = { project: { ...createSampleProject(), name: "Local work" }, dirty: false, source: "本地草稿" as const };
  const store = createStore<AppState>({ ...initialAppState(local, false, "forward"), saveTarget: { kind: "desktop", path: "/p/plan.vellicor" } });
  const context: AppContext = { store, refs, derive: createDeriver() };
  const documents = createDocumentCommands(context);
  const flows = createFileFlows(context, documents);
  const shownBusy: boolean[] = [];
  let busy = store.get().busy;
  store.subscribe(() => {
    if (store.get().busy !== busy) shownBusy.push((busy = store.get().busy));
  });
  documents.updateProject((project) => ({ ...project, name: "Edited" }));
  return { store, refs, documents, flows, shownBusy };
}

/** A save whose file write waits for `finish` or `fail`. */
function heldSave() {
  let finish: () => void = () => undefined;
  let fail: (error: unknown) => void = () => undefined;
  vi.mocked(saveLocalProject).mockReturnValue(
    new Promise<void>((resolve, reject) => {
      finish = resolve;
      fail = reject;
    }),
  );
  return { finish: () => finish(), fail: (error: unknown) => fail(error) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("localStorage", { getItem: () => null, setItem: () => undefined, removeItem: () => undefined });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.mocked(saveLocalProject).mockReset();
});

describe("the busy state of a save", () => {
  it.each([
    ["saved", (save: ReturnType<typeof heldSave>) => save.finish(), "本地项目已保存", false],
    ["failed", (save: ReturnType<typeof heldSave>) => save.fail("无法写入项目：No space left on device (os error 28)"), "无法写入项目：No space left on device (os error 28)", true],
  ] as const)("a save %s before the busy state would show is never drawn busy and leaves the editor free", async (_, end, message, dirty) => {
    const { store, refs, flows, shownBusy } = setUp();
    const save = heldSave();
    flows.saveCommand();
    await vi.advanceTimersByTimeAsync(savingShownAfter - 1);
    end(save);
    await vi.advanceTimersByTimeAsync(10 * savingShownAfter);
    expect(shownBusy).toEqual([]);
    expect([store.get().toast?.message, isDirty(store.get()), refs.working.current]).toEqual([message, dirty, false]);
    expect(isAutomationBusy(store.get(), refs)).toBe(false);
  });

  it("a save that runs long shows the busy state, and the editor refuses what must wait for it from the start", async () => {
    const { store, refs, flows, documents, shownBusy } = setUp();
    const save = heldSave();
    flows.saveCommand();
    // Not shown yet, but already busy for every command that must wait.
    expect(store.get().busy).toBe(false);
    expect([documents.isBusy(), isAutomationBusy(store.get(), refs)]).toEqual([true, true]);
    flows.saveCommand();
    await flows.saveProjectAsLocal();
    flows.requestFileAction({ kind: "new" });
    const revision = store.get().document.history.revision;
    documents.stepHistory("undo");
    expect(vi.mocked(saveLocalProject)).toHaveBeenCalledTimes(1);
    expect([store.get().pendingFileAction, store.get().document.history.revision, store.get().document.project.name]).toEqual([null, revision, "Edited"]);
    await vi.advanceTimersByTimeAsync(savingShownAfter);
    expect(store.get().busy).toBe(true);
    save.finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(shownBusy).toEqual([true, false]);
    expect([store.get().toast?.message, isDirty(store.get()), documents.isBusy()]).toEqual(["本地项目已保存", false, false]);
  });
});
