// The root component's answer to an automation request: refused while the
// editor is busy, a file plan through the editor's own file flows, or an
// action batch run against a copy of the state and taken back in one update.
import {
  graphAtLocation,
  loadProject,
  localizeBuiltin,
  locationKey,
  normalizeTemplates,
  presetConflictNames,
  replaceConflictingPresets,
  type Project,
} from "../../document";
import {
  appBusyMessage,
  defaultViewSize,
  failureReply,
  filePlanSchema,
  runAutomationBatch,
  successReply,
  type AutomationReply,
  type AutomationState,
  type FilePlan,
  type ViewSize,
} from "../../automation";
import { isBuiltinId } from "../../Nodes/builtinLibrary";
import { translate } from "../i18n";
import { hasProject, type AppState } from "./appState";
import type { AppCommands } from "./commands";
import type { AppContext } from "./context";
import { errorText } from "./errorText";
import { noProjectMessage } from "./fileFlows";
import { mergeLibraryIntoProject } from "../../library";

export const relativeProjectPathMessage = "项目路径必须为绝对路径。";

/** An absolute path on the host: from the root, a drive letter or a network share. */
export function isAbsoluteProjectPath(path: string): boolean {
  return /^(\/|[A-Za-z]:[\\/]|\\\\)/.test(path);
}

/** Whether the editor must refuse requests now; the help dialog does not count. */
export function isAutomationBusy(state: AppState, refs: AppContext["refs"]): boolean {
  return (
    state.busy ||
    state.pendingFileAction !== null ||
    state.fileDialog !== null ||
    state.presetPrompt !== null ||
    state.cloudDialog !== null ||
    state.accountPage !== null ||
    state.settings ||
    refs.drag.current !== null ||
    refs.gesture.current !== null
  );
}

export function createAutomationHandler(context: AppContext, commands: AppCommands): (plan: unknown) => Promise<AutomationReply> {
  const { store, refs, derive } = context;
  const setBusy = (busy: boolean) => store.set((state) => (state.busy === busy ? state : { ...state, busy }));

  const stageSize = (): ViewSize => {
    const rect = refs.stage.current?.getBoundingClientRect();
    return rect && rect.width > 0 && rect.height > 0 ? { width: rect.width, height: rect.height } : defaultViewSize;
  };

  const openPlan = async (file: Extract<FilePlan["file"], { op: "open" }>): Promise<AutomationReply> => {
    // The file is not read: its path becomes the save target, so it must name a file without doubt.
    if (!isAbsoluteProjectPath(file.path)) throw new Error(relativeProjectPathMessage);
    let removedInputEdges = 0;
    let project: Project = loadProject(file.document, { onRemovedInputEdges: (count) => (removedInputEdges = count) });
    const conflicts = await commands.listPresetConflicts(project, refs.localLibrary.current);
    let removedEdges: number | undefined;
    if (conflicts.length > 0) {
      if (file.templateConflicts === undefined) {
        return failureReply("TEMPLATE_CONFLICT", translate("预定义节点定义不同：{0}", presetConflictNames(conflicts)));
      }
      if (file.templateConflicts === "local") ({ project, removedEdges } = replaceConflictingPresets(project, conflicts));
    }
    commands.completeProjectOpen(project, { kind: "desktop", path: file.path }, removedEdges, removedInputEdges);
    return successReply(true, [{ op: "project.load", value: { name: project.name } }]);
  };

  const runFilePlan = async ({ file }: FilePlan): Promise<AutomationReply> => {
    setBusy(true);
    try {
      switch (file.op) {
        case "open":
          return await openPlan(file);
        case "save-templates": {
          if (!hasProject(store.get())) throw new Error(noProjectMessage);
          const saved = await commands.savePresetsToLibrary(file.ids);
          return successReply(false, [{ op: "library.persist", value: { saved } }]);
        }
        case "save":
          await commands.saveProject();
          return successReply(false, [{ op: "project.save", value: { name: store.get().document.project.name } }]);
      }
    } catch (error) {
      return failureReply("FILE_ERROR", errorText(error));
    } finally {
      setBusy(false);
    }
  };

  const automationState = (state: AppState, project: Project): AutomationState => {
    const open = hasProject(state);
    const builtins = refs.catalog.current.entries.filter((entry) => isBuiltinId(entry.definition.id)).map((entry) => localizeBuiltin(entry.definition));
    const automation: AutomationState = {
      project,
      history: state.document.history,
      hasProject: open,
      location: derive(state).tabs.active,
      subgraphTabs: [...state.nestedTabs],
      closedTabs: state.closedTabs,
      localTemplates: refs.localLibrary.current.catalog.entries.map((entry) => entry.definition),
      builtins,
      view: {
        tool: state.tool,
        wireArrow: state.wireArrow,
        focus: state.fullScreen,
        panel: state.panel,
        inspectorVisible: state.inspectorVisible,
        help: state.help,
        library: { query: state.libraryView.query, folded: [...state.libraryView.folded] },
      },
    };
    if (state.clipboard) automation.clipboard = state.clipboard;
    return automation;
  };

  const runBatch = async (plan: unknown): Promise<AutomationReply> => {
    let state = store.get();
    let project = state.document.project;
    if (!hasProject(state)) {
      const library = refs.localLibrary.current;
      const catalog = (await library.snapshot().catch(() => undefined)) ?? library.catalog;
      state = store.get();
      if (isAutomationBusy(state, refs)) return failureReply("APP_BUSY", appBusyMessage);
      project = hasProject(state) ? state.document.project : mergeLibraryIntoProject(state.document.project, catalog);
    }
    const input = automationState(state, project);
    const outcome = runAutomationBatch(input, plan, stageSize());
    if (!outcome.reply.ok) return outcome.reply;
    const next = outcome.state;
    const replaced = outcome.replaced;
    const active = derive(store.get()).tabs.active;
    const shownGraph = active ? graphAtLocation(store.get().document.project, active) : undefined;
    const switched = replaced || (next.location ? locationKey(next.location) : null) !== (active ? locationKey(active) : null);
    if (switched) refs.canvas.current = null;
    if (replaced) {
      refs.reveal.current = null;
      refs.remembered.current = null;
    }
    store.set((current) => {
      const updated: AppState = { ...current };
      if (next.project !== input.project || next.history !== input.history) {
        updated.document = {
          project: normalizeTemplates(next.project),
          history: next.history,
          savedRevision: replaced ? 0 : current.document.savedRevision,
        };
      }
      if (replaced) {
        Object.assign(updated, {
          generation: current.generation + 1,
          searchOpen: false,
          saveTarget: null,
          cloudProject: null,
          browserFiles: new Map(),
          fileState: "本地草稿",
          contextMenu: null,
        });
      }
      updated.chosenLocation = next.location;
      updated.nestedTabs = next.subgraphTabs;
      updated.closedTabs = next.closedTabs;
      updated.clipboard = replaced && current.cloudProject ? null : (next.clipboard ?? null);
      updated.tool = next.view.tool;
      updated.wireArrow = next.view.wireArrow;
      updated.panel = next.view.panel;
      updated.inspectorVisible = next.view.inspectorVisible;
      updated.help = next.view.help;
      updated.libraryView = next.view.library;
      return updated;
    });
    if (next.view.focus !== store.get().fullScreen) await commands.setFullScreen(next.view.focus);
    if (!switched && next.location) {
      const viewport = graphAtLocation(next.project, next.location)?.viewport;
      const instance = refs.canvas.current;
      if (viewport && viewport !== shownGraph?.viewport && instance) await instance.setViewport(viewport);
    }
    return outcome.reply;
  };

  return async (plan) => {
    if (isAutomationBusy(store.get(), refs)) return failureReply("APP_BUSY", appBusyMessage);
    const file = filePlanSchema.safeParse(plan);
    if (file.success) return runFilePlan(file.data);
    return runBatch(plan);
  };
}
