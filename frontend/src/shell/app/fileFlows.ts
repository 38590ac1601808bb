// The flows that replace, save or leave the open document: new, open (a file,
// a recent project, the browser's file input), recover the draft, save and
// save as, each under the busy flag and with the unsaved-changes question
// where the document would be replaced.
import type { ChangeEvent } from "react";
import {
  findPresetConflicts,
  loadProject,
  newProject,
  readProjectJson,
  replaceConflictingPresets,
  type PresetConflict,
  type Project,
} from "../../document";
import {
  afterNextFrame,
  desktopTargetPath,
  openLocalProject,
  openRecentLocalProject,
  readWorkspaceDraft,
  saveLocalProject,
  saveLocalProjectAs,
  writeWorkspaceDraft,
  type ProjectTarget,
} from "../../document/files";
import { isDesktop } from "../../host/bridge";
import { translate } from "../i18n";
import { rememberRecentProject } from "../menus/recentProjects";
import { asksBeforeFileAction, isDirty, removedWiresMessage, type AppState, type FileAction, type PresetChoice } from "./appState";
import type { AppContext } from "./context";
import type { DocumentCommands } from "./documentCommands";
import { reportProjectScale } from "../../cloud";
import { createCloudFlows } from "./cloudFlows";
import { mergeLibraryIntoProject, type LibraryCatalog, type NodeLibrary } from "../../library";
import { startPngExport } from "./pngExportCommand";
import { utf8Length } from "../../telemetry/client";
import { openingWhileRead } from "./openingWhileRead";
import { surfacesMounted, surfacesPending } from "../../canvas/surfaceMount";

/** The file menu's command ids (also Ctrl+S, Ctrl+Shift+S and Ctrl+O). */
export type FileCommand = "new" | "open" | "save" | "save-as" | "export-png" | "help" | "settings";

export const noProjectMessage = "没有打开的项目。请先新建或打开项目。";
export const noSaveTargetMessage = "当前项目没有保存位置，请使用另存为。";
export const signInToOpenMessage = "请登录后打开云端项目。";
export const signInToSaveMessage = "请登录项目所属的服务器后保存。";

/** A project with the presets resolved against a library; `removedEdges` only when presets were replaced. */
export interface ResolvedProject {
  project: Project;
  removedEdges?: number;
}

/** Where a project opened in steps comes from, and what takes it in once it is read. */
export interface ProjectSource {
  /** The project's value as its text holds it: a file's parsed text, a cloud project's downloaded document. */
  read: () => unknown;
  /** The size of the project's text, reported with its scale, when the source knows it. */
  sizeBytes?: () => number;
  /** The library the project's presets are checked against. */
  library: () => NodeLibrary;
  /** Puts the loaded project, its presets resolved, into the editor. */
  place: (resolved: ResolvedProject, removedInputEdges: number) => void;
}

/**
 * Puts a step of an open into the page's performance timeline as the measure
 * "open <step>", for profilers and benchmarks: "read" (the source read and
 * parsed), "load" (the project checked and loaded) and "canvas" (the editor
 * rendered with it, until the page has drawn a frame of it).
 */
function timeOpenStep(step: "read" | "load" | "canvas", start: number): void {
  try {
    performance.measure(`open ${step}`, { start, end: performance.now() });
  } catch {
    // A page without the User Timing API opens all the same.
  }
}

export function createFileFlows(context: AppContext, documents: DocumentCommands) {
  const { store, refs } = context;
  const set = (change: (state: AppState) => AppState) => store.set(change);
  /** The saved revision, set functionally on the latest state. */
  const markSaved = (revision: number, fileState: AppState["fileState"]) =>
    set((state) => ({ ...state, fileState, document: { ...state.document, savedRevision: revision } }));

  const busyFlow = documents.runBusy;

  const showOpenedNotice = (baseText: string, removedEdges?: number, removedInputEdges = 0) => {
    let message =
      removedEdges === undefined
        ? translate(baseText)
        : removedEdges > 0
          ? translate("已替换预定义节点，移除了 {0} 条无法保留的连线。", removedEdges)
          : translate("已用节点库定义替换预定义节点");
    if (removedInputEdges > 0) message += " " + removedWiresMessage(removedInputEdges);
    documents.notify(message);
  };

  const listPresetConflicts = async (project: Project, library: NodeLibrary): Promise<PresetConflict[]> => {
    if (project.templates.length === 0) return [];
    let catalog: LibraryCatalog | undefined;
    try {
      catalog = await library.reload();
    } catch {
      catalog = await library.snapshot();
    }
    if (!catalog) return [];
    return findPresetConflicts(
      project,
      catalog.entries.map((entry) => entry.definition),
    );
  };

  /** The project as the user chooses to open it, or null when the question was cancelled. */
  const resolvePresetConflicts = async (project: Project, library: NodeLibrary): Promise<ResolvedProject | null> => {
    const conflicts = await listPresetConflicts(project, library);
    if (conflicts.length === 0) return { project };
    const choice = await new Promise<PresetChoice>((resolve) => {
      set((state) => ({ ...state, presetPrompt: { conflicts, choose: resolve } }));
    });
    set((state) => (state.presetPrompt === null ? state : { ...state, presetPrompt: null }));
    if (choice === null) return null;
    if (choice === "project") return { project };
    return replaceConflictingPresets(project, conflicts);
  };

  const completeProjectOpen = (project: Project, target: ProjectTarget, removedEdges?: number, removedInputEdges = 0) => {
    documents.openDocument(project, "已打开", target, removedEdges !== undefined || removedInputEdges > 0);
    if (target.kind === "desktop" && isDesktop) rememberRecentProject({ kind: "local", target: target.path, name: project.name });
    showOpenedNotice("项目已打开", removedEdges, removedInputEdges);
  };

  /** Resolves once a frame has been drawn since `setOpening` last raised the opening notice. */
  let noticeDrawn: Promise<void> | undefined;
  const setOpening = (opening: boolean) => {
    if (store.get().opening === opening) return;
    set((state) => ({ ...state, opening }));
    noticeDrawn = opening ? afterNextFrame() : undefined;
  };

  /**
   * Opens a project in steps, each in a task of its own with a frame drawn
   * between them: the notice that the page is working is drawn first (or
   * already was, while a chosen file was read), then the source is read (a
   * file's text parsed, a cloud project downloaded), the project loaded from
   * it, its presets resolved against the source's library, and the canvas
   * built by the source's `place`.
   */
  const openInSteps = async (source: ProjectSource) => {
    // A notice raised while the file was read has had its frame drawn by the
    // time the text is here: the read goes on without waiting for another.
    const noticeShown = store.get().opening ? noticeDrawn : undefined;
    set((state) => (state.opening ? state : { ...state, opening: true }));
    // The project's scale goes to telemetry once the open is over: counting
    // its nodes and the bytes of its text holds back no step of the open.
    let reportScale: (() => void) | undefined;
    try {
      await (noticeShown ?? afterNextFrame());
      let start = performance.now();
      let parsed: unknown = await source.read();
      timeOpenStep("read", start);
      await afterNextFrame();
      start = performance.now();
      // The parsed value is handed over, so that nothing here keeps it alive
      // once the project has been read from it.
      const takeParsed = () => {
        const value = parsed;
        parsed = undefined;
        return value;
      };
      let removedInputEdges = 0;
      const project = loadProject(takeParsed(), {
        onRemovedInputEdges: (count) => {
          removedInputEdges = count;
        },
      });
      reportScale = () => reportProjectScale(project, source.sizeBytes?.());
      timeOpenStep("load", start);
      await afterNextFrame();
      const resolved = await resolvePresetConflicts(project, source.library());
      if (!resolved) return;
      start = performance.now();
      source.place(resolved, removedInputEdges);
      await afterNextFrame();
      // A large canvas puts its surface into the page a frame later: the
      // notice stays until that has been drawn too.
      if (surfacesPending()) {
        await surfacesMounted();
        await afterNextFrame();
      }
      timeOpenStep("canvas", start);
    } finally {
      set((state) => (state.opening ? { ...state, opening: false } : state));
      noticeDrawn = undefined;
      reportScale?.();
    }
  };

  /** Opens a local project from its text. */
  const openProjectText = (text: string, target: ProjectTarget) =>
    openInSteps({
      read: () => readProjectJson(text),
      sizeBytes: () => utf8Length(text),
      library: () => refs.localLibrary.current,
      place: (resolved, removedInputEdges) => completeProjectOpen(resolved.project, target, resolved.removedEdges, removedInputEdges),
    });

  const openLocal = async (path?: string) => {
    const picked = await openingWhileRead(path === undefined ? openLocalProject : () => openRecentLocalProject(path), setOpening, {
      dialog: path === undefined,
      goesOn: (result) => result !== null && result !== "file-input",
    });
    if (picked === null) return;
    if (picked === "file-input") {
      refs.fileInput.current?.click();
      return;
    }
    await openProjectText(picked.contents, picked.target);
  };

  const newDocument = async () => {
    const state = store.get();
    const colours = state.cloudProject && refs.remembered.current ? refs.remembered.current.document.project : state.document.project;
    const library = refs.localLibrary.current;
    const catalog = (await library.snapshot()) ?? library.catalog;
    documents.openDocument(mergeLibraryIntoProject(newProject([], [], [...colours.customColors]), catalog), "新项目");
    documents.setToast(null);
  };

  const recoverDraft = (project: Project, removedInputEdges: number) => {
    documents.openDocument(project, "本地草稿", null, true);
    documents.setToast(removedInputEdges > 0 ? { message: removedWiresMessage(removedInputEdges) } : null);
  };

  const runFileAction = (action: FileAction) =>
    busyFlow(async () => {
      set((state) => (state.pendingFileAction === null ? state : { ...state, pendingFileAction: null }));
      switch (action.kind) {
        case "logout": {
          const { session } = store.get();
          if (session) await cloud.signOut(session);
          return;
        }
        case "new":
          return newDocument();
        case "recover-draft":
          return recoverDraft(action.project, action.removedInputEdges);
        case "open-local":
          return openLocal();
        case "open-recent":
          if (action.item.kind === "cloud") {
            if (!store.get().session) throw new Error(signInToOpenMessage);
            return cloud.openCloudProject(action.item.target);
          }
          return openLocal(action.item.target);
      }
    });

  const requestFileAction = (action: FileAction) => {
    const state = store.get();
    if (state.busy) return;
    if (asksBeforeFileAction(state, action, () => readWorkspaceDraft()?.dirty === true)) set((current) => ({ ...current, pendingFileAction: action }));
    else void runFileAction(action);
  };

  const importProjectFile = (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    input.value = "";
    if (!file) return;
    // The notice shows while the file is read: a large one takes a while.
    void busyFlow(async () => {
      const text = await openingWhileRead(() => file.text(), setOpening, { dialog: false, goesOn: () => true });
      await openProjectText(text, { kind: "read-only", name: file.name });
    });
  };

  /** Saves to the open project's place; throws what went wrong. */
  const saveProject = async () => {
    const revision = store.get().document.history.revision;
    if (!documents.hasProject()) throw new Error(noProjectMessage);
    const project = documents.projectForSaving();
    reportProjectScale(project);
    const state = store.get();
    if (state.cloudProject) {
      if (!state.session) throw new Error(signInToSaveMessage);
      return cloud.saveOpenCloudProject(project, revision);
    }
    if (!state.saveTarget) throw new Error(noSaveTargetMessage);
    await saveLocalProject(state.saveTarget, project);
    markSaved(revision, "已保存");
    documents.notify(translate("本地项目已保存"));
  };

  const saveCommand = () => {
    const state = store.get();
    if (state.busy || !documents.hasProject()) return;
    if (!state.cloudProject && !state.saveTarget) {
      set((current) => ({ ...current, fileDialog: "save-as" }));
      return;
    }
    void busyFlow(saveProject);
  };

  const saveProjectAsLocal = async () => {
    if (store.get().busy || !documents.hasProject()) return;
    await busyFlow(async () => {
      const revision = store.get().document.history.revision;
      const project = documents.projectForSaving();
      reportProjectScale(project);
      const target = await saveLocalProjectAs(project, desktopTargetPath(store.get().saveTarget));
      if (target === null) return;
      refs.remembered.current = null;
      const readOnly = target.kind === "read-only";
      set((state) => ({
        ...state,
        saveTarget: target,
        cloudProject: null,
        fileState: readOnly ? "已下载" : "已保存",
        document: { ...state.document, savedRevision: revision },
      }));
      if (target.kind === "desktop" && isDesktop) rememberRecentProject({ kind: "local", target: target.path, name: project.name });
      documents.notify(translate(readOnly ? "项目副本已下载" : "已另存为本地项目"));
    });
  };

  /** Keeps the local document aside before a cloud project replaces it, and stores its draft at once. */
  const rememberLocalDocument = () => {
    const state = store.get();
    if (state.cloudProject) return;
    const project = documents.projectForSaving();
    refs.remembered.current = {
      document: { ...state.document, project },
      fileState: state.fileState,
      target: state.saveTarget,
    };
    if (documents.hasProject()) writeWorkspaceDraft(project, isDirty(state));
  };

  const cloud = createCloudFlows(context, documents, { openInSteps, rememberLocalDocument, showOpenedNotice });

  const closeFileDialog = () => set((state) => (state.fileDialog === null ? state : { ...state, fileDialog: null }));

  const runFileCommand = (id: FileCommand) => {
    closeFileDialog();
    switch (id) {
      case "new":
        return requestFileAction({ kind: "new" });
      case "open":
        return set((state) => ({ ...state, fileDialog: "open" }));
      case "save":
        return saveCommand();
      case "save-as":
        if (documents.hasProject()) set((state) => ({ ...state, fileDialog: "save-as" }));
        return;
      case "help":
        return set((state) => ({ ...state, help: true }));
      case "settings":
        return set((state) => ({ ...state, settings: true }));
      case "export-png":
        return void startPngExport(context, documents);
    }
  };

  return {
    requestFileAction,
    runFileAction,
    /** The unsaved-changes question was answered with Cancel. */
    cancelFileAction: () => set((state) => (state.pendingFileAction === null ? state : { ...state, pendingFileAction: null })),
    importProjectFile,
    openProjectText,
    completeProjectOpen,
    showOpenedNotice,
    listPresetConflicts,
    resolvePresetConflicts,
    saveCommand,
    saveProject,
    saveProjectAsLocal,
    rememberLocalDocument,
    runFileCommand,
    closeFileDialog,
    /** The storage choice's local button: the dialog closes first. */
    chooseLocalStorage: (view: "open" | "save-as") => {
      closeFileDialog();
      if (view === "open") requestFileAction({ kind: "open-local" });
      else void saveProjectAsLocal();
    },
    /** The storage choice's cloud button: the cloud projects dialog in the same view. */
    chooseCloudStorage: (view: "open" | "save-as") => {
      closeFileDialog();
      cloud.openCloudDialog(view);
    },
    ...cloud,
  };
}

export type FileFlows = ReturnType<typeof createFileFlows>;
