// The root component's state in one record: the open document with its
// lifecycle, the canvases and tabs, the view, and the dialogs. Commands
// change it only through the store, one functional update at a time.
import {
  createHistory,
  mainLocation,
  normalizeTemplates,
  type ArrowStyle,
  type CanvasLocation,
  type ClipboardPayload,
  type EditHistory,
  type Point,
  type Project,
  type PresetConflict,
} from "../../document";
import type { InitialDocument, ProjectTarget } from "../../document/files";
import type { MenuAnchor } from "../../canvas/menus";
import type { FileState } from "../chrome/fileState";
import type { Toast } from "../chrome/ToastNotice";
import { translate } from "../i18n";
import type { RecentProject } from "../menus/recentProjects";
import type { CloudProjectSummary, CloudSession } from "../../cloud";
import { newLibraryPanelView, type LibraryPanelView } from "../../library";
import type { CanvasSnapshot } from "../../media/canvasSnapshot";

/** The open document: the project, its undo history and the revision last saved or opened. */
export interface DocumentState {
  project: Project;
  history: EditHistory;
  /** -1 marks the document unsaved whatever its revision. */
  savedRevision: number;
}

export type PanelName = "library" | "inspector";
export type CanvasTool = "pointer" | "hand";

export interface ContextMenuRequest {
  location: CanvasLocation;
  anchor: MenuAnchor;
  source: "canvas" | "tab";
  /** The point in canvas coordinates (canvas menus only). */
  position?: Point;
}


/** A request that may replace the document, confirmed first while it is unsaved. */
export type FileAction =
  | { kind: "new" }
  | { kind: "open-local" }
  | { kind: "open-recent"; item: RecentProject }
  | { kind: "recover-draft"; project: Project; removedInputEdges: number }
  | { kind: "logout" };

/** The PNG export's dialog: the picture, its proposed name and the open project's file on the desktop. */
export type FileDialog = null | "open" | "save-as" | { snapshot: CanvasSnapshot; name: string; projectPath?: string };

export type PresetChoice = null | "project" | "local";

export interface PresetConflictPrompt {
  conflicts: PresetConflict[];
  choose: (choice: PresetChoice) => void;
}

export interface AppState {
  // The document.
  document: DocumentState;
  fileState: FileState;
  /** Counts document replacements; part of the canvas's identity. */
  generation: number;
  chosenLocation: CanvasLocation | null;
  /** Open canvases of packed nodes, in opening order. */
  nestedTabs: readonly CanvasLocation[];
  closedTabs: ReadonlySet<string>;
  clipboard: ClipboardPayload | null;
  saveTarget: ProjectTarget | null;
  cloudProject: CloudProjectSummary | null;
  browserFiles: ReadonlyMap<string, File>;

  // The view.
  tool: CanvasTool;
  wireArrow: ArrowStyle;
  libraryView: LibraryPanelView;
  panel: PanelName | null;
  inspectorVisible: boolean;
  fullScreen: boolean;
  searchOpen: boolean;
  contextMenu: ContextMenuRequest | null;

  // Dialogs and the cloud.
  busy: boolean;
  /** A project file is being read and its canvas built. */
  opening: boolean;
  pendingFileAction: FileAction | null;
  fileDialog: FileDialog;
  presetPrompt: PresetConflictPrompt | null;
  help: boolean;
  settings: boolean;
  cloudDialog: null | "projects" | "open" | "save-as";
  accountPage: null | "account" | "password";
  session: CloudSession | null;
  toast: Toast | null;
  passwordAdvice: boolean;
}

/** "Kept the last connection for each input port and removed {0} extra connections." */
export function removedWiresMessage(count: number): string {
  return translate("每个输入端口保留最后一条连线，已移除 {0} 条多余连线。", count);
}

export function initialAppState(start: InitialDocument, compact: boolean, wireArrow: ArrowStyle): AppState {
  const removed = start.removedInputEdges ?? 0;
  return {
    document: { project: normalizeTemplates(start.project), history: createHistory(start.dirty ? 1 : 0), savedRevision: 0 },
    fileState: start.source,
    generation: 0,
    chosenLocation: start.source === "未打开项目" ? null : mainLocation,
    nestedTabs: [],
    closedTabs: new Set(),
    clipboard: null,
    saveTarget: null,
    cloudProject: null,
    browserFiles: new Map(),

    tool: compact ? "hand" : "pointer",
    wireArrow,
    libraryView: newLibraryPanelView(),
    panel: null,
    inspectorVisible: true,
    fullScreen: false,
    searchOpen: false,
    contextMenu: null,

    busy: false,
    opening: false,
    pendingFileAction: null,
    fileDialog: null,
    presetPrompt: null,
    help: false,
    settings: false,
    cloudDialog: null,
    accountPage: null,
    session: null,
    toast: removed > 0 ? { message: removedWiresMessage(removed) } : null,
    passwordAdvice: false,
  };
}

/** A project is open unless the label says none is. */
export function hasProject(state: Pick<AppState, "fileState">): boolean {
  return state.fileState !== "未打开项目";
}

/** Unsaved: a project is open and its revision is not the one saved. */
export function isDirty(state: Pick<AppState, "fileState" | "document">): boolean {
  return hasProject(state) && state.document.history.revision !== state.document.savedRevision;
}

/**
 * Whether the action must ask "Discard unsaved changes?" before it runs.
 * Signing out asks only while a cloud project is open. Any other action asks
 * while the open document is unsaved, and also while no project is open but
 * the stored draft holds unsaved work that was not recovered: whatever opens
 * next overwrites that draft. Recovering the draft itself never asks.
 * `draftUnsaved` reads the stored draft and is called only when that matters.
 */
export function asksBeforeFileAction(
  state: Pick<AppState, "fileState" | "document" | "cloudProject">,
  action: FileAction,
  draftUnsaved: () => boolean,
): boolean {
  if (action.kind === "logout") return state.cloudProject !== null;
  if (isDirty(state)) return true;
  return action.kind !== "recover-draft" && !hasProject(state) && draftUnsaved();
}

/** A modal of the modal set is open: it blocks undo and the editor's keys. */
export function isModalOpen(state: AppState): boolean {
  return (
    state.pendingFileAction !== null ||
    state.fileDialog !== null ||
    state.presetPrompt !== null ||
    state.help ||
    state.cloudDialog !== null ||
    state.accountPage !== null ||
    state.settings
  );
}
