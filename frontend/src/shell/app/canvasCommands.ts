// Commands that move between canvases and tabs, search, reveal and frame
// the view, open the canvas and tab menus, and switch full screen.
import type { MouseEvent as ReactMouseEvent } from "react";
import {
  addCanvas,
  deleteLocation,
  fitViewport,
  isWithinLocation,
  locationKey,
  mainLocation,
  newId,
  renameLocation,
  revealNode,
  updateAtLocation,
  viewportForNode,
  type CanvasLocation,
  type SearchHit,
  type SearchScope,
} from "../../document";
import { menuAnchorFromEvent } from "../../canvas/menus";
import { telemetry } from "../../telemetry/telemetry";
import { translate } from "../i18n";
import type { AppContext } from "./context";
import type { DocumentCommands } from "./documentCommands";
import { isActive, switchLocationState } from "./documentState";
import { errorText } from "./errorText";
import { fullScreenFailedMessage, switchWindowFullScreen } from "./fullScreen";
import { keysWithin, nestedLocation, nextAfterClose, nextAfterDelete, withNestedTab } from "./tabs";
import { stageSize } from "./viewGeometry";

/** The selection is brought into view over this many milliseconds. */
export const focusDuration = 200;

export function createCanvasCommands(context: AppContext, documents: DocumentCommands) {
  const { store, refs, derive } = context;
  const { updateProject } = documents;

  const setFullScreen = async (on: boolean) => {
    if (refs.fullScreenSwitching.current) return;
    refs.fullScreenSwitching.current = true;
    try {
      await switchWindowFullScreen(on);
      store.set((state) => (state.fullScreen === on ? state : { ...state, fullScreen: on }));
    } catch (error) {
      documents.setToast({ message: translate(fullScreenFailedMessage) + " " + errorText(error), error: true });
    } finally {
      refs.fullScreenSwitching.current = false;
    }
  };

  /** Shows another canvas (or none); the canvas being left keeps its viewport. */
  const switchLocation = (location: CanvasLocation | null) => {
    const active = derive(store.get()).tabs.active;
    if (isActive(active, location)) return;
    refs.drag.current = null;
    const viewport = refs.canvas.current?.getViewport();
    refs.canvas.current = null;
    store.set((state) => switchLocationState(state, derive(state).tabs.active, location, viewport));
    if (!location && store.get().fullScreen) void setFullScreen(false);
  };

  const reopenTab = (location: CanvasLocation) => {
    const key = locationKey(location);
    store.set((state) => {
      if (!state.closedTabs.has(key)) return state;
      const closedTabs = new Set(state.closedTabs);
      closedTabs.delete(key);
      return { ...state, closedTabs };
    });
    switchLocation(location);
  };

  const openNestedCanvas = (nodeId: string) => {
    const state = store.get();
    const active = derive(state).tabs.active;
    const location = active && nestedLocation(state.document.project, active, nodeId);
    if (!location) return;
    store.set((current) => ({ ...current, nestedTabs: withNestedTab(current.document.project, current.nestedTabs, location) }));
    reopenTab(location);
  };

  const createCanvas = () => {
    telemetry.feature("canvas.add");
    const id = newId("canvas");
    updateProject((project) => addCanvas(project, id));
    switchLocation({ canvasId: id, path: [] });
  };

  const closeTab = (location: CanvasLocation) => {
    const key = locationKey(location);
    const tabs = derive(store.get()).tabs;
    if (tabs.activeKey === key) switchLocation(nextAfterClose(tabs.open, location));
    store.set((state) => {
      if (state.closedTabs.has(key)) return state;
      return { ...state, closedTabs: new Set(state.closedTabs).add(key) };
    });
  };

  /** Deletes the canvas with every tab inside it; the main canvas is emptied and its tab closed. */
  const deleteCanvas = (location: CanvasLocation) => {
    const tabs = derive(store.get()).tabs;
    const keys = keysWithin(tabs.all, location);
    if (tabs.active && isWithinLocation(tabs.active, location)) switchLocation(nextAfterDelete(tabs.open, location));
    updateProject((project) => deleteLocation(project, location));
    const isMain = location.canvasId === undefined && location.path.length === 0;
    store.set((state) => {
      const closedTabs = new Set([...state.closedTabs].filter((key) => !keys.has(key)));
      if (isMain) closedTabs.add(locationKey(mainLocation));
      return { ...state, nestedTabs: state.nestedTabs.filter((tab) => !isWithinLocation(tab, location)), closedTabs };
    });
  };

  const renameTab = (location: CanvasLocation, title: string) => updateProject((project) => renameLocation(project, location, title));

  /** Focuses and selects the search field, now or as soon as it is shown. */
  const focusSearchInput = () => {
    const input = refs.searchInput.current;
    if (!input) return false;
    input.focus({ preventScroll: true });
    input.select();
    return true;
  };
  let searchFocusPending = false;

  const openSearch = () => {
    const state = store.get();
    if (!derive(state).hasProject) return;
    telemetry.feature("search");
    store.set((current) => (current.searchOpen && current.panel === null ? current : { ...current, panel: null, searchOpen: true }));
    searchFocusPending = !focusSearchInput();
  };

  /** Brings the pending search hit into view once its canvas is shown and ready. */
  const tryReveal = () => {
    const pending = refs.reveal.current;
    if (!pending) return;
    const view = derive(store.get());
    const instance = refs.canvas.current;
    const size = stageSize(refs);
    if (pending.key !== view.tabs.activeKey || !instance?.viewportInitialized || !size) return;
    const viewport = viewportForNode(view.activeGraph, pending.nodeId, size);
    if (!viewport) return;
    refs.reveal.current = null;
    void instance.setViewport(viewport);
  };

  const jumpToSearchHit = (hit: SearchHit, scope: SearchScope) => {
    const location = hit.location;
    const key = locationKey(location);
    if (location.path.length > 0) {
      store.set((state) =>
        state.nestedTabs.some((tab) => locationKey(tab) === key) ? state : { ...state, nestedTabs: [...state.nestedTabs, location] },
      );
    }
    refs.reveal.current = { key, nodeId: hit.node.id };
    updateProject((project) => updateAtLocation(project, location, (graph) => revealNode(graph, hit.node.id, scope)), false);
    store.set((state) => (state.panel === null ? state : { ...state, panel: null }));
    reopenTab(location);
    tryReveal();
  };

  const focusSelection = () => {
    const instance = refs.canvas.current;
    const size = stageSize(refs);
    if (!instance?.viewportInitialized || !size) return;
    const viewport = fitViewport(derive(store.get()).activeGraph, size, true);
    if (viewport) void instance.setViewport(viewport, { duration: focusDuration });
  };

  /** Opens the canvas menu (from the canvas, with its point in canvas coordinates) or the tab menu. */
  const openCanvasMenu = (location: CanvasLocation, event: ReactMouseEvent<HTMLElement>, fromCanvas: boolean) => {
    const anchor = menuAnchorFromEvent(event);
    const instance = refs.canvas.current;
    const position = fromCanvas && instance && anchor.x !== undefined ? instance.screenToFlowPosition({ x: anchor.x, y: anchor.y }) : undefined;
    store.set((state) => ({
      ...state,
      contextMenu: { location, anchor, source: fromCanvas ? "canvas" : "tab", ...(position ? { position } : {}) },
    }));
  };

  return {
    setFullScreen,
    switchLocation,
    reopenTab,
    openNestedCanvas,
    createCanvas,
    closeTab,
    deleteCanvas,
    renameTab,
    openSearch,
    closeSearch: () => store.set((state) => (state.searchOpen ? { ...state, searchOpen: false } : state)),
    tryReveal,
    /** Runs after every render: focuses a newly shown search field and tries the pending reveal. */
    afterRender: () => {
      if (searchFocusPending) searchFocusPending = !focusSearchInput();
      tryReveal();
    },
    jumpToSearchHit,
    focusSelection,
    openCanvasMenu,
    closeContextMenu: () => store.set((state) => (state.contextMenu ? { ...state, contextMenu: null } : state)),
  };
}

export type CanvasCommands = ReturnType<typeof createCanvasCommands>;
