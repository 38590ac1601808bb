// The document's lifecycle as pure transitions of the root component's
// state: applying an edit (recorded or not), undo and redo, installing a new
// document, and switching the shown canvas.
import {
  createHistory,
  locationKey,
  mainLocation,
  normalizeTemplates,
  recordHistory,
  takeHistoryStep,
  updateAtLocation,
  type CanvasLocation,
  type EditGroup,
  type HistoryDirection,
  type Project,
  type Viewport,
} from "../../document";
import type { ProjectTarget } from "../../document/files";
import type { FileState } from "../chrome/fileState";
import type { AppState } from "./appState";

export type ProjectUpdate = (project: Project) => Project;

/**
 * Applies the update to the latest project. The very same project changes
 * nothing at all; otherwise a recorded edit enters the history (joining the
 * last undo step when it carries that step's group), an unrecorded one only
 * replaces the project.
 */
export function applyProjectUpdate(state: AppState, update: ProjectUpdate, record: boolean, group?: EditGroup): AppState {
  const previous = state.document.project;
  const project = update(previous);
  if (project === previous) return state;
  const history = record ? recordHistory(state.document.history, previous, group) : state.document.history;
  return { ...state, document: { ...state.document, project, history } };
}

/** One undo or redo step; the same state when that stack is empty. */
export function applyHistoryStep(state: AppState, direction: HistoryDirection): AppState {
  const step = takeHistoryStep(state.document.history, state.document.project, direction);
  if (!step) return state;
  return { ...state, document: { ...state.document, project: step.project, history: step.history } };
}

/**
 * Installs a new document in one update: new history at revision 0, saved,
 * the label set, tabs reset to the main canvas (none without a project),
 * search and panel closed, the cut mark dropped, the generation counted up
 * and the picked image files forgotten.
 */
export function replaceDocumentState(state: AppState, project: Project, fileState: FileState): AppState {
  const clipboard = state.clipboard?.cutIds ? withoutCutMark(state.clipboard) : state.clipboard;
  return {
    ...state,
    document: { project: normalizeTemplates(project), history: createHistory(), savedRevision: 0 },
    fileState,
    nestedTabs: [],
    closedTabs: new Set(),
    chosenLocation: fileState === "未打开项目" ? null : mainLocation,
    clipboard,
    generation: state.generation + 1,
    searchOpen: false,
    panel: null,
    browserFiles: new Map(),
    contextMenu: null,
  };
}

function withoutCutMark<C extends { cutIds?: unknown }>(clipboard: C): C {
  const { cutIds: _cut, ...rest } = clipboard;
  return rest as C;
}

/**
 * Opens a document as a local one: it replaces the current one, a cloud
 * project that was open is left (and the clipboard emptied with it), and the
 * save target becomes the given one.
 */
export function openDocumentState(state: AppState, project: Project, fileState: FileState, target: ProjectTarget | null = null): AppState {
  const replaced = replaceDocumentState(state, project, fileState);
  return {
    ...replaced,
    clipboard: state.cloudProject ? null : replaced.clipboard,
    cloudProject: null,
    saveTarget: target,
  };
}

/** The graph at the location with the viewport stored, unless it is the same one. */
export function withViewport(project: Project, location: CanvasLocation, viewport: Viewport): Project {
  return updateAtLocation(project, location, (graph) => {
    const stored = graph.viewport;
    if (stored && stored.x === viewport.x && stored.y === viewport.y && stored.zoom === viewport.zoom) return graph;
    return { viewport: { x: viewport.x, y: viewport.y, zoom: viewport.zoom } };
  });
}

/**
 * Shows another canvas: the viewport of the canvas being left (when known)
 * is stored into its graph without an undo step, the chosen location changes
 * and the panel closes.
 */
export function switchLocationState(
  state: AppState,
  active: CanvasLocation | null,
  location: CanvasLocation | null,
  viewport?: Viewport,
): AppState {
  let next = state;
  if (active && viewport) next = applyProjectUpdate(next, (project) => withViewport(project, active, viewport), false);
  return { ...next, chosenLocation: location, panel: null };
}

/** Whether the location is the shown one. */
export function isActive(active: CanvasLocation | null, location: CanvasLocation | null): boolean {
  if (!active || !location) return active === location;
  return locationKey(active) === locationKey(location);
}
