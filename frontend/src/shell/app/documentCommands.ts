// Commands on the document as a whole: applying edits, undo and redo,
// notices, installing another document and the project as it is saved.
import {
  normalizeTemplates,
  updateAtLocation,
  type EditGroup,
  type GraphEdit,
  type HistoryDirection,
  type Project,
} from "../../document";
import type { ProjectTarget } from "../../document/files";
import { telemetry } from "../../telemetry/telemetry";
import type { FileState } from "../chrome/fileState";
import type { Toast } from "../chrome/ToastNotice";
import { hasProject, isModalOpen, type AppState } from "./appState";
import type { AppContext } from "./context";
import { applyHistoryStep, applyProjectUpdate, openDocumentState, replaceDocumentState, withViewport, type ProjectUpdate } from "./documentState";
import { errorText } from "./errorText";

export interface DocumentCommands {
  /** Applies an edit to the project; a recorded one is an undo step (joined by its group). */
  updateProject: (update: ProjectUpdate, record?: boolean, group?: EditGroup) => void;
  /** Applies an edit to the shown canvas; nothing without one. */
  updateActiveGraph: (update: GraphEdit, record?: boolean, group?: EditGroup) => void;
  stepHistory: (direction: HistoryDirection) => void;
  replaceDocument: (project: Project, fileState: FileState) => void;
  /** Opens a local document; `unsaved` marks it changed from the start. */
  openDocument: (project: Project, fileState: FileState, target?: ProjectTarget | null, unsaved?: boolean) => void;
  hasProject: () => boolean;
  /** The project with the shown canvas's current viewport, normalised. */
  projectForSaving: () => Project;
  setToast: (toast: Toast | null) => void;
  notify: (message: string) => void;
  notifyError: (error: unknown) => void;
  /** Runs an asynchronous flow under the busy flag; its failure becomes an error notice. */
  runBusy: (flow: () => Promise<unknown>) => Promise<void>;
  /** Changes the state (view and dialog fields; never the document). */
  update: (change: (state: AppState) => AppState) => void;
}

export function createDocumentCommands({ store, refs, derive }: AppContext): DocumentCommands {
  const dropCanvas = () => {
    refs.canvas.current = null;
    refs.reveal.current = null;
    refs.drag.current = null;
    refs.gesture.current = null;
  };

  const updateProject: DocumentCommands["updateProject"] = (update, record = true, group) => {
    const chosen = group ?? refs.gesture.current?.group;
    store.set((state) => applyProjectUpdate(state, update, record, chosen));
  };

  const updateActiveGraph: DocumentCommands["updateActiveGraph"] = (update, record = true, group) => {
    const chosen = group ?? refs.gesture.current?.group;
    store.set((state) => {
      const active = derive(state).tabs.active;
      if (!active) return state;
      return applyProjectUpdate(state, (project) => updateAtLocation(project, active, update), record, chosen);
    });
  };

  const stepHistory = (direction: HistoryDirection) => {
    telemetry.feature(direction);
    const state = store.get();
    if (state.busy || isModalOpen(state) || refs.drag.current || refs.gesture.current) return;
    store.set((current) => applyHistoryStep(current, direction));
  };

  const setBusy = (busy: boolean) => store.set((state) => (state.busy === busy ? state : { ...state, busy }));

  const setToast = (toast: Toast | null) => store.set((state) => (state.toast === toast ? state : { ...state, toast }));

  return {
    updateProject,
    updateActiveGraph,
    stepHistory,
    replaceDocument: (project, fileState) => {
      dropCanvas();
      store.set((state) => replaceDocumentState(state, project, fileState));
    },
    openDocument: (project, fileState, target = null, unsaved = false) => {
      dropCanvas();
      refs.remembered.current = null;
      store.set((state) => {
        const opened = openDocumentState(state, project, fileState, target);
        return unsaved ? { ...opened, document: { ...opened.document, savedRevision: -1 } } : opened;
      });
    },
    hasProject: () => hasProject(store.get()),
    projectForSaving: () => {
      const state = store.get();
      const active = derive(state).tabs.active;
      const instance = refs.canvas.current;
      let project = state.document.project;
      if (instance && active) project = withViewport(project, active, instance.getViewport());
      return normalizeTemplates(project);
    },
    setToast,
    notify: (message) => setToast({ message }),
    notifyError: (error) => setToast({ message: errorText(error), error: true }),
    runBusy: async (flow) => {
      setBusy(true);
      try {
        await flow();
      } catch (error) {
        setToast({ message: errorText(error), error: true });
      } finally {
        setBusy(false);
      }
    },
    update: (change) => store.set(change),
  };
}
