import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cloudUserSchema, type CloudProjectSummary, type CloudSession } from "../../cloud/schemas";
import { deleteSession, downloadCloudProject, saveCloudProject } from "../../cloud/accountClient";
import { createSampleProject, mainLocation, newProject } from "../../document";
import { port, project, task, wire } from "../../document/fixtures/build";
import { initialAppState, isDirty, type AppState } from "./appState";
import type { AppContext, AppRefs } from "./context";
import { createDeriver } from "./derive";
import { createDocumentCommands } from "./documentCommands";
import { createFileFlows } from "./fileFlows";
import { createStore } from "./store";

vi.mock("../../cloud/accountClient", async (original) => ({
  ...(await original<typeof import("../../cloud/accountClient")>()),
  saveCloudProject: vi.fn(),
  deleteSession: vi.fn(),
  downloadCloudProject: vi.fn(),
}));

const session: CloudSession = {
  server: "https://accounts.vellicor.invalid",
  user: cloudUserSchema.parse({ id: "3f2b8c1e-9d4a-4b6e-8f00-1234567890ab", username: "ada", role: "user" }),
  token: "ef".repeat(32),
};
const summary = (revision: number, name = "Cloud"): CloudProjectSummary => ({ id: "8e2c1d54-0f3b-4a8e-9c77-5b1f2e3d4c5a", name, revision, updatedAt: 1 });

type NodeLibrary = AppRefs["cloudLibrary"]["current"];
const emptyCatalog = { folders: [], entries: [], errors: [] };

/** A library that holds nothing and records how it is connected. */
function emptyLibrary(): NodeLibrary {
  return {
    catalog: emptyCatalog,
    ready: false,
    change: vi.fn(async () => emptyCatalog),
    snapshot: vi.fn(async () => undefined),
    reload: vi.fn(async () => Promise.reject(new Error("not connected"))),
    connect: vi.fn(async () => emptyCatalog),
    replaceStore: vi.fn(),
    disconnect: vi.fn(),
  } as unknown as NodeLibrary;
}

function setUp() {
  const cloudLibrary = emptyLibrary();
  const start = { project: { ...newProject(), name: "" }, dirty: false, source: "未打开项目" as const };
  const refs = {
    stage: { current: null },
    searchInput: { current: null },
    fileInput: { current: null },
    accountButton: { current: null },
    canvas: { current: null },
    drag: { current: null },
    gesture: { current: null },
    reveal: { current: null },
    remembered: { current: null },
    fullScreenSwitching: { current: false },
    compact: { current: false },
    catalog: { current: null },
    library: { current: emptyLibrary() },
    localLibrary: { current: emptyLibrary() },
    cloudLibrary: { current: cloudLibrary },
    automation: { current: () => undefined },
    start: { current: start },
  } as unknown as AppRefs;
  const local = { project: { ...createSampleProject(), name: "Local work" }, dirty: false, source: "本地草稿" as const };
  const store = createStore<AppState>(initialAppState(local, false, "forward"));
  const context: AppContext = { store, refs, derive: createDeriver() };
  const documents = createDocumentCommands(context);
  const flows = createFileFlows(context, documents);
  return { store, refs, documents, flows, cloudLibrary };
}

beforeEach(() => {
  vi.stubGlobal("requestAnimationFrame", (run: () => void) => setTimeout(run, 0));
  vi.stubGlobal("localStorage", { getItem: () => null, setItem: () => undefined, removeItem: () => undefined });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.mocked(saveCloudProject).mockReset();
  vi.mocked(deleteSession).mockReset();
  vi.mocked(downloadCloudProject).mockReset();
});

describe("cloud flows", () => {
  it("saving as a cloud project under a new name records the rename as its own step and leaves the document saved", async () => {
    const { store, flows, documents } = setUp();
    documents.updateProject((project) => ({ ...project, name: "Edited" }));
    vi.mocked(saveCloudProject).mockResolvedValue(summary(1, "Cloud"));
    await flows.saveCloudProjectAs(session, "Cloud");
    const state = store.get();
    expect(vi.mocked(saveCloudProject).mock.calls[0][1].name).toBe("Cloud");
    expect([state.document.project.name, state.fileState, state.cloudProject?.revision, state.saveTarget, isDirty(state)]).toEqual(["Cloud", "已云端保存", 1, null, false]);
    documents.stepHistory("undo");
    expect([store.get().document.project.name, isDirty(store.get())]).toEqual(["Edited", true]);
  });

  it("saving as a cloud project under a new name after an undo leaves the document saved", async () => {
    const { store, flows, documents } = setUp();
    documents.updateProject((project) => ({ ...project, name: "First" }));
    documents.updateProject((project) => ({ ...project, name: "Second" }));
    documents.stepHistory("undo");
    vi.mocked(saveCloudProject).mockResolvedValue(summary(1, "Cloud"));
    await flows.saveCloudProjectAs(session, "Cloud");
    const state = store.get();
    expect([state.document.project.name, state.document.history.undo.length, isDirty(state)]).toEqual(["Cloud", 2, false]);
    documents.stepHistory("undo");
    expect([store.get().document.project.name, isDirty(store.get())]).toEqual(["First", true]);
  });

  it.each([
    ["the same name", "Local work"],
    ["a new name", "Renamed"],
  ])("an edit made while the save ran leaves the document unsaved, with %s", async (_case, name) => {
    const { store, flows, documents } = setUp();
    let finish: (value: CloudProjectSummary) => void = () => undefined;
    vi.mocked(saveCloudProject).mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const saving = flows.saveCloudProjectAs(session, name);
    documents.updateProject((project) => ({ ...project, customColors: ["#123456"] }));
    finish(summary(1, name));
    await saving;
    expect([store.get().document.project.name, isDirty(store.get())]).toEqual([name, true]);
  });

  it("opening a cloud project empties the clipboard, keeps the local document aside, and signing out brings it back with its history", async () => {
    const { store, flows, documents, cloudLibrary } = setUp();
    documents.updateProject((project) => ({ ...project, name: "Local edited" }));
    const before = store.get().document;
    store.set((state) => ({ ...state, session, clipboard: { source: mainLocation, nodes: [], edges: [] } as unknown as AppState["clipboard"] }));
    // Two wires into one input: loading keeps one, so the opened project is unsaved.
    const node = (id: string, inputs: string[], outputs: string[]) => task(id, { inputs: inputs.map((name) => port(name)), outputs: outputs.map((name) => port(name)) });
    const document = project({
      name: "Cloud",
      nodes: [node("a", [], ["o"]), node("b", [], ["o"]), node("c", ["i"], [])],
      edges: [wire("w1", "a", "o", "c", "i"), wire("w2", "b", "o", "c", "i")],
    });
    vi.mocked(downloadCloudProject).mockResolvedValue({ project: summary(2), document });
    await flows.openCloudProject(summary(2).id);
    let state = store.get();
    expect([state.clipboard, state.cloudProject?.revision, state.document.project.name, isDirty(state)]).toEqual([null, 2, "Cloud", true]);

    vi.mocked(deleteSession).mockRejectedValue(new Error("无法连接到服务器 x。请检查地址和服务器状态。"));
    await flows.signOut(session);
    state = store.get();
    expect(cloudLibrary.disconnect).toHaveBeenCalled();
    expect([state.session, state.cloudProject, state.document.project.name]).toEqual([null, null, "Local edited"]);
    expect(state.document.history).toBe(before.history);
    expect(state.document.savedRevision).toBe(before.savedRevision);
    expect(state.toast).toEqual({ message: "已从客户端退出。 无法连接到服务器 x。请检查地址和服务器状态。", error: true });
  });

  it("the page shows that it is opening from the start of the download until the cloud project is in", async () => {
    const { store, flows } = setUp();
    store.set((state) => ({ ...state, session, cloudDialog: "open" }));
    let arrive: (value: { project: CloudProjectSummary; document: unknown }) => void = () => undefined;
    vi.mocked(downloadCloudProject).mockReturnValue(new Promise((resolve) => (arrive = resolve)));
    const opening = flows.openCloudProject(summary(2).id);
    await vi.waitFor(() => expect(downloadCloudProject).toHaveBeenCalledWith(session, summary(2).id));
    expect([store.get().opening, store.get().cloudDialog, store.get().document.project.name]).toEqual([true, "open", "Local work"]);
    arrive({ project: summary(2), document: { ...newProject(), name: "Cloud" } });
    await opening;
    const state = store.get();
    expect([state.opening, state.cloudDialog, state.cloudProject?.revision, state.document.project.name, isDirty(state)]).toEqual([false, null, 2, "Cloud", false]);
  });

  it.each([
    ["the download fails", () => Promise.reject(new Error("项目不存在。")), "项目不存在。"],
    ["the document cannot be loaded", async () => ({ project: summary(2), document: project({ nodes: [{ id: "a1", type: "group", title: "A" }] }) }), '未知节点类型 "group" · A (a1)'],
  ])("when %s, the open fails with why, the notice goes and the local document stays open", async (_case, download, message) => {
    const { store, flows, refs } = setUp();
    store.set((state) => ({ ...state, session, cloudDialog: "open" }));
    const before = store.get().document;
    vi.mocked(downloadCloudProject).mockImplementation(download);
    await expect(flows.openCloudProject(summary(2).id)).rejects.toThrow(message);
    const state = store.get();
    expect([state.opening, state.cloudDialog, state.cloudProject, refs.remembered.current]).toEqual([false, "open", null, null]);
    expect(state.document).toBe(before);
  });

  it("deleting the open cloud project marks it unsaved and deleted; another project changes nothing", () => {
    const { store, flows } = setUp();
    store.set((state) => ({ ...state, session, cloudProject: summary(3) }));
    const untouched = store.get();
    flows.markCloudProjectDeleted("another-id");
    expect(store.get()).toBe(untouched);
    flows.markCloudProjectDeleted(summary(3).id);
    expect([store.get().fileState, isDirty(store.get())]).toEqual(["云端项目已删除", true]);
  });

  it("a sign-in whose cloud library cannot be read fails and keeps no session", async () => {
    const { store, flows, cloudLibrary } = setUp();
    vi.mocked(cloudLibrary.connect).mockRejectedValue(new Error("云端节点库已更新，请刷新后再试。"));
    await expect(flows.completeSignIn(session, false)).rejects.toThrow("下载云端预定义节点失败。 云端节点库已更新，请刷新后再试。");
    expect(store.get().session).toBeNull();
    vi.mocked(cloudLibrary.connect).mockResolvedValue(emptyCatalog);
    store.set((state) => ({ ...state, cloudDialog: "save-as" }));
    await flows.completeSignIn(session, true);
    expect([store.get().session, store.get().cloudDialog, store.get().passwordAdvice]).toEqual([session, "save-as", true]);
  });

  it("the account page's changes: a new own password ends the session without a server sign-out and brings the local document back; other changes keep the token", async () => {
    const { store, flows, documents, cloudLibrary } = setUp();
    documents.updateProject((project) => ({ ...project, name: "Local edited" }));
    store.set((state) => ({ ...state, session }));
    vi.mocked(downloadCloudProject).mockResolvedValue({ project: summary(2), document: { ...newProject(), name: "Cloud" } });
    await flows.openCloudProject(summary(2).id);
    flows.openAccountPage("account");
    expect(store.get().accountPage).toBe("account");

    const renamed = { ...session.user, username: "ada2" };
    flows.changeAccount(renamed, false);
    let state = store.get();
    expect([state.session?.token, state.session?.user.username, state.accountPage, state.cloudProject?.revision]).toEqual([session.token, "ada2", "account", 2]);

    flows.changeAccount(renamed, true);
    state = store.get();
    expect(deleteSession).not.toHaveBeenCalled();
    expect(cloudLibrary.disconnect).toHaveBeenCalled();
    expect([state.session, state.accountPage, state.cloudProject, state.document.project.name]).toEqual([null, null, null, "Local edited"]);
  });

  it("the account page opens only while signed in; a renewed session switches the advice off and keeps the page", async () => {
    const { store, flows, cloudLibrary } = setUp();
    flows.openAccountPage("password");
    expect(store.get().accountPage).toBeNull();
    await flows.completeSignIn(session, true);
    flows.openAccountPage("password");
    const renewed = { ...session, token: "ab".repeat(32) };
    await flows.renewSession(renewed);
    expect(cloudLibrary.replaceStore).toHaveBeenCalled();
    expect([store.get().session, store.get().passwordAdvice, store.get().accountPage]).toEqual([renewed, false, "password"]);
    flows.closeAccountPage();
    expect(store.get().accountPage).toBeNull();
  });
});
