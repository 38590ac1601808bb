// The canvas tabs as the automation state sees them, and opening a canvas.
import { graphAtLocation, locationKey, type CanvasLocation } from "../../document";
import { projectTabs } from "../../shell/app/tabs";
import { requireFound, type AutomationContext } from "../context";
import type { AutomationState } from "../state";

export interface AutomationTab {
  location: CanvasLocation;
  title: string;
  closed: boolean;
}

export const canvasNotFoundMessage = "找不到画布或打包节点的内部画布。";

/** The main canvas, the independent canvases and the nested tabs that still resolve, each with whether it is closed. */
export function listCanvasTabs(state: AutomationState): AutomationTab[] {
  if (state.hasProject === false) return [];
  return projectTabs(state.project, state.subgraphTabs).map((tab) => ({
    location: tab.location,
    title: tab.title,
    closed: state.closedTabs.has(locationKey(tab.location)),
  }));
}

export function openTabs(state: AutomationState): AutomationTab[] {
  return listCanvasTabs(state).filter((tab) => !tab.closed);
}

/** Shows the canvas at the location, giving a nested canvas a tab of its own. */
export function openCanvas(context: AutomationContext, location: CanvasLocation): CanvasLocation {
  const state = context.state;
  requireFound(graphAtLocation(state.project, location), canvasNotFoundMessage);
  const key = locationKey(location);
  if (location.path.length > 0 && !state.subgraphTabs.some((tab) => locationKey(tab) === key)) {
    state.subgraphTabs = [...state.subgraphTabs, location];
  }
  if (state.closedTabs.has(key)) {
    const closed = new Set(state.closedTabs);
    closed.delete(key);
    state.closedTabs = closed;
  }
  state.location = location;
  state.view = { ...state.view, panel: null };
  return location;
}
