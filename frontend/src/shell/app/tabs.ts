// Canvas tabs: which canvases have a tab, which tab is shown, and where the
// editor goes when a tab is closed or a canvas deleted. Pure functions of
// the project and the tab state.
import {
  graphAtLocation,
  isWithinLocation,
  locationKey,
  locationTitle,
  mainLocation,
  packedNodeAtLocation,
  type CanvasLocation,
  type Project,
} from "../../document";

export interface CanvasTab {
  location: CanvasLocation;
  title: string;
}

export interface TabState {
  project: Project;
  hasProject: boolean;
  nestedTabs: readonly CanvasLocation[];
  closedTabs: ReadonlySet<string>;
  chosenLocation: CanvasLocation | null;
}

export interface TabView {
  /** Every tab in order: the main canvas, the independent canvases, the open nested canvases. */
  all: CanvasTab[];
  open: CanvasTab[];
  closed: CanvasTab[];
  /** The shown canvas, or none. */
  active: CanvasLocation | null;
  activeKey: string | null;
}

/** The tabs of a project: main canvas, independent canvases in project order, nested canvases that still resolve. */
export function projectTabs(project: Project, nestedTabs: readonly CanvasLocation[]): CanvasTab[] {
  const tabs: CanvasTab[] = [{ location: mainLocation, title: locationTitle(project, mainLocation) ?? "" }];
  for (const canvas of project.canvases) tabs.push({ location: { canvasId: canvas.id, path: [] }, title: canvas.title });
  for (const location of nestedTabs) {
    const title = locationTitle(project, location);
    if (title) tabs.push({ location, title });
  }
  return tabs;
}

export function tabView(state: TabState): TabView {
  const all = state.hasProject ? projectTabs(state.project, state.nestedTabs) : [];
  const open: CanvasTab[] = [];
  const closed: CanvasTab[] = [];
  for (const tab of all) (state.closedTabs.has(locationKey(tab.location)) ? closed : open).push(tab);
  const chosenKey = state.chosenLocation ? locationKey(state.chosenLocation) : null;
  const chosen = chosenKey === null ? undefined : open.find((tab) => locationKey(tab.location) === chosenKey);
  const active = (chosen ?? open[0])?.location ?? null;
  return { all, open, closed, active, activeKey: active ? locationKey(active) : null };
}

/** The parent canvas of a nested location (the same canvas, one packed node less); none for a top canvas. */
export function parentLocation(location: CanvasLocation): CanvasLocation | null {
  if (location.path.length === 0) return null;
  return { ...location, path: location.path.slice(0, -1) };
}

/**
 * Where the editor goes when the tab at `location` closes while shown: its
 * parent when that tab is open, else the open tab after it, else the one
 * before it, else none.
 */
export function nextAfterClose(open: readonly CanvasTab[], location: CanvasLocation): CanvasLocation | null {
  const key = locationKey(location);
  const parent = parentLocation(location);
  if (parent) {
    const parentKey = locationKey(parent);
    const tab = open.find((item) => locationKey(item.location) === parentKey);
    if (tab) return tab.location;
  }
  const index = open.findIndex((tab) => locationKey(tab.location) === key);
  if (index < 0) return null;
  return (open[index + 1] ?? open[index - 1])?.location ?? null;
}

/**
 * Where the editor goes when the canvas at `location` is deleted while the
 * shown canvas is at or inside it: among the open tabs outside it, the
 * parent (nested canvases only), else the first.
 */
export function nextAfterDelete(open: readonly CanvasTab[], location: CanvasLocation): CanvasLocation | null {
  const outside = open.filter((tab) => !isWithinLocation(tab.location, location));
  const parent = parentLocation(location);
  if (parent) {
    const parentKey = locationKey(parent);
    const tab = outside.find((item) => locationKey(item.location) === parentKey);
    if (tab) return tab.location;
  }
  return outside[0]?.location ?? null;
}

/**
 * The nested tabs after opening the canvas at `location`: the entries whose
 * packed node still exists, without this one, then this one last.
 */
export function withNestedTab(project: Project, nestedTabs: readonly CanvasLocation[], location: CanvasLocation): CanvasLocation[] {
  const key = locationKey(location);
  const kept = nestedTabs.filter((tab) => locationKey(tab) !== key && packedNodeAtLocation(project, tab) !== undefined);
  return [...kept, location];
}

/** The location of the canvas inside a packed node of the shown canvas; none unless it is a packed node. */
export function nestedLocation(project: Project, active: CanvasLocation, nodeId: string): CanvasLocation | null {
  const graph = graphAtLocation(project, active);
  const node = graph?.nodes.find((item) => item.id === nodeId);
  if (node?.type !== "task" || node.data.subgraph === undefined) return null;
  return { ...(active.canvasId !== undefined ? { canvasId: active.canvasId } : {}), path: [...active.path, nodeId] };
}

/** Keys of every tab at or inside the location. */
export function keysWithin(tabs: readonly CanvasTab[], location: CanvasLocation): Set<string> {
  const keys = new Set<string>();
  for (const tab of tabs) if (isWithinLocation(tab.location, location)) keys.add(locationKey(tab.location));
  return keys;
}
