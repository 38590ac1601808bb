// The one place that reads and writes React Flow's internal store: the
// transform, the pane's size, the root element, the node lookup, the
// selection box around several nodes, the marquee's start and the pending
// click connection.
import type { ReactFlowState } from "@xyflow/react";
import type { SnapLookupNode } from "./snapRecord";

export interface FlowStore {
  getState: () => ReactFlowState;
  setState: (partial: Partial<ReactFlowState>) => void;
  subscribe: (listener: () => void) => () => void;
}

export interface FlowTransform {
  x: number;
  y: number;
  zoom: number;
}

export function flowTransform(store: FlowStore): FlowTransform {
  const [x, y, zoom] = store.getState().transform;
  return { x, y, zoom };
}

export function flowZoom(store: FlowStore): number {
  return store.getState().transform[2];
}

/** React Flow's root element, while the flow is mounted. */
export function flowRoot(store: FlowStore): HTMLElement | undefined {
  return store.getState().domNode ?? undefined;
}

/** The pane's view: its transform (x, y, zoom; a new array whenever it changes) and its size in pixels. */
export function flowView(store: FlowStore): { transform: readonly [number, number, number]; width: number; height: number } {
  const { transform, width, height } = store.getState();
  return { transform, width, height };
}

export function nodeLookup(store: FlowStore): ReadonlyMap<string, SnapLookupNode> {
  return store.getState().nodeLookup as unknown as ReadonlyMap<string, SnapLookupNode>;
}

/** A point in flow coordinates converted to client pixels through the current transform. */
export function flowToClient(store: FlowStore, point: { x: number; y: number }): { x: number; y: number } | undefined {
  const root = flowRoot(store);
  if (!root) return undefined;
  const box = root.getBoundingClientRect();
  const { x, y, zoom } = flowTransform(store);
  return { x: box.left + x + point.x * zoom, y: box.top + y + point.y * zoom };
}

export function isNodesSelectionActive(store: FlowStore): boolean {
  return store.getState().nodesSelectionActive;
}

export function showNodesSelection(store: FlowStore): void {
  store.setState({ nodesSelectionActive: true });
}

/** The marquee's start corner in flow coordinates, while one is drawn. */
export function marqueeStart(store: FlowStore): { x: number; y: number } | undefined {
  const rect = store.getState().userSelectionRect;
  return rect ? { x: rect.startX, y: rect.startY } : undefined;
}

export function hasClickConnection(store: FlowStore): boolean {
  return store.getState().connectionClickStartHandle !== null;
}

export function clearClickConnection(store: FlowStore): void {
  store.setState({ connectionClickStartHandle: null });
}

/** A client point converted to flow coordinates through the current transform. */
export function clientToFlow(store: FlowStore, point: { x: number; y: number }): { x: number; y: number } | undefined {
  const root = flowRoot(store);
  if (!root) return undefined;
  const box = root.getBoundingClientRect();
  const { x, y, zoom } = flowTransform(store);
  return { x: (point.x - box.left - x) / zoom, y: (point.y - box.top - y) / zoom };
}
