// Every command of the root component, made once over its store and
// references; none of them keeps state of its own.
import type { MouseEvent as ReactMouseEvent } from "react";
import { locationKey, type ArrowStyle, type CanvasLocation, type NodeDefinition } from "../../document";
import type { LibraryPanelView } from "../../library";
import type { Toast } from "../chrome/ToastNotice";
import type { AppContext } from "./context";
import type { AppState, CanvasTool, ContextMenuRequest, PanelName } from "./appState";
import { createCanvasCommands } from "./canvasCommands";
import { createClipboardCommands } from "./clipboardCommands";
import { createDocumentCommands } from "./documentCommands";
import { createFileFlows } from "./fileFlows";
import { createGestureCommands } from "./gestureCommands";
import { createNodeCommands } from "./nodeCommands";
import { createLibraryDrops } from "./libraryDrops";
import { createPresetCommands } from "./presetCommands";

export type { FileCommand } from "./fileFlows";

export function createAppCommands(context: AppContext) {
  const { store, derive } = context;
  const documents = createDocumentCommands(context);
  const canvases = createCanvasCommands(context, documents);
  const nodes = createNodeCommands(context, documents);
  const gestures = createGestureCommands(context, documents, canvases);
  const clipboard = createClipboardCommands(context, documents);
  const presets = createPresetCommands(context, documents, nodes, context.refs.library);
  const files = createFileFlows(context, documents);
  const libraryDrops = createLibraryDrops(context, nodes);
  const set = (change: (state: AppState) => AppState) => store.set(change);

  return {
    ...documents,
    ...canvases,
    ...nodes,
    ...gestures,
    ...clipboard,
    ...presets,
    ...files,
    ...libraryDrops,
    undo: () => documents.stepHistory("undo"),
    redo: () => documents.stepHistory("redo"),
    /** The notice's timer ran out: it goes unless a newer one replaced it. */
    removeToast: (toast: Toast) => set((state) => (state.toast === toast ? { ...state, toast: null } : state)),
    /** Each change of the project name is an undo step of its own. */
    renameProject: (name: string) => documents.updateProject((project) => (project.name === name ? project : { ...project, name })),
    setTool: (tool: CanvasTool) => set((state) => (state.tool === tool ? state : { ...state, tool })),
    setWireArrow: (wireArrow: ArrowStyle) => set((state) => (state.wireArrow === wireArrow ? state : { ...state, wireArrow })),
    /** Keeps a picked image file for the image path it was bound to. */
    bindBrowserImage: (path: string, file: File) => set((state) => ({ ...state, browserFiles: new Map(state.browserFiles).set(path, file) })),
    /** The library panel adds a node at a free place near the view centre. */
    addFromLibrary: (definition: NodeDefinition & { id: string }) => {
      nodes.addNode(definition);
    },
    /** The canvas menu adds a node at its point, while its canvas is still the shown one. */
    addFromCanvasMenu: (request: ContextMenuRequest, definition: NodeDefinition & { id: string }) => {
      if (derive(store.get()).tabs.activeKey !== locationKey(request.location)) return;
      nodes.addNode(definition, request.position);
    },
    openTabMenu: (location: CanvasLocation, event: ReactMouseEvent<HTMLElement>) => canvases.openCanvasMenu(location, event, false),
    setLibraryView: (libraryView: LibraryPanelView) => set((state) => ({ ...state, libraryView })),
    closeHelp: () => set((state) => ({ ...state, help: false })),
    closeSettings: () => set((state) => ({ ...state, settings: false })),
    setPanel: (panel: PanelName | null) => set((state) => (state.panel === panel ? state : { ...state, panel })),
    /** The canvas's inspector button: the drawer in the compact layout, the column otherwise. */
    toggleInspector: (compact: boolean) =>
      set((state) =>
        compact
          ? { ...state, panel: state.panel === "inspector" ? null : "inspector" }
          : { ...state, inspectorVisible: !state.inspectorVisible },
      ),
    closeInspector: (compact: boolean) =>
      set((state) => (compact ? { ...state, panel: state.panel === "inspector" ? null : state.panel } : { ...state, inspectorVisible: false })),
    /** The canvas's focus button: the panel closes and full screen switches. */
    toggleFocus: () => {
      set((state) => (state.panel === null ? state : { ...state, panel: null }));
      void canvases.setFullScreen(!store.get().fullScreen);
    },
  };
}

export type AppCommands = ReturnType<typeof createAppCommands>;
