// Keeps dragged nodes under the pointer from the press to the release.
//
// React Flow starts a node drag only once the pointer has travelled past the
// drag threshold and measures the grab from the pointer at that moment, so
// the travel of that first move was lost: a few pixels on a slow drag, but a
// web view that merges the moves of a quick drag hands over one long first
// move and the node stayed far behind. The grab records that travel (the
// lead) and shifts every position change of the drag by it. A release away
// from the last position React Flow applied moves the nodes there too, and a
// drag whose only move started it still ends with a drop where the pointer
// was released.
import type { NodeChange } from "@xyflow/react";

export interface ClientPoint {
  x: number;
  y: number;
}

/** One running node drag: what it moves and how far React Flow's positions lag behind the pointer. */
export interface DragGrab {
  ids: ReadonlySet<string>;
  /** Flow units added to React Flow's positions of the dragged nodes. */
  lead: { x: number; y: number };
  /** The client point of the last pointer position React Flow applied. */
  applied: ClientPoint;
  /** React Flow's latest positions of the dragged nodes (relative to their parents). */
  positions: Map<string, { x: number; y: number }>;
  /** Whether a drag step with the lead included has been shown. */
  stepped: boolean;
  /** Whether the drop's position changes have gone through. */
  dropped: boolean;
}

interface DraggedNode {
  id: string;
  position: { x: number; y: number };
}

/** The client point of a mouse, pointer or touch event. */
export function clientPointOf(event: MouseEvent | TouchEvent | { clientX: number; clientY: number }): ClientPoint | undefined {
  if ("clientX" in event) return { x: event.clientX, y: event.clientY };
  const touch = event.touches[0] ?? event.changedTouches[0];
  return touch ? { x: touch.clientX, y: touch.clientY } : undefined;
}

/**
 * The grab of a drag that React Flow starts with the pointer at `start`,
 * after a press at `press` (client pixels), at the given zoom.
 */
export function startGrab(press: ClientPoint | undefined, start: ClientPoint | undefined, zoom: number, nodes: readonly DraggedNode[]): DragGrab {
  const from = press ?? start;
  const at = start ?? press ?? { x: 0, y: 0 };
  const lead = from && start ? { x: (start.x - from.x) / zoom, y: (start.y - from.y) / zoom } : { x: 0, y: 0 };
  return {
    ids: new Set(nodes.map((node) => node.id)),
    lead,
    applied: at,
    positions: new Map(nodes.map((node) => [node.id, node.position])),
    stepped: false,
    dropped: false,
  };
}

const shifted = (grab: DragGrab, position: { x: number; y: number }) => ({ x: position.x + grab.lead.x, y: position.y + grab.lead.y });
const hasLead = (grab: DragGrab) => grab.lead.x !== 0 || grab.lead.y !== 0;

/** Notes a drag step of React Flow: the pointer it applied and the positions it gave. */
export function followDragStep(grab: DragGrab, at: ClientPoint | undefined, nodes: readonly DraggedNode[]): void {
  if (at) grab.applied = at;
  for (const node of nodes) if (grab.ids.has(node.id)) grab.positions.set(node.id, node.position);
}

/** The dragged nodes where they are shown: React Flow's positions shifted by the lead. */
export function shiftNodes<N extends DraggedNode>(grab: DragGrab, nodes: N[]): N[] {
  if (!hasLead(grab)) return nodes;
  return nodes.map((node) => (grab.ids.has(node.id) ? { ...node, position: shifted(grab, node.position) } : node));
}

/** Shifts the drag's position changes by the lead, and notes whether a step or the drop went through. */
export function shiftDragChanges<C extends NodeChange>(grab: DragGrab, changes: C[]): C[] {
  let copy: C[] | undefined;
  changes.forEach((change, index) => {
    if (change.type !== "position" || !grab.ids.has(change.id) || !change.position || typeof change.dragging !== "boolean") return;
    if (change.dragging) grab.stepped = true;
    else grab.dropped = true;
    if (!hasLead(grab)) return;
    copy ??= changes.slice();
    copy[index] = { ...change, position: shifted(grab, change.position) };
  });
  return copy ?? changes;
}

/** The position changes of every dragged node at React Flow's latest positions (the lead is added when they are applied). */
function changesAt(grab: DragGrab, dragging: boolean): NodeChange[] {
  return [...grab.positions].map(([id, position]) => ({ id, type: "position", position, dragging }));
}

/**
 * At the pointer's release at `release`: takes the travel since the last
 * applied position into the lead and returns the drag step that shows the
 * nodes there, or nothing when they are shown there already.
 */
export function releaseStep(grab: DragGrab, release: ClientPoint | undefined, zoom: number): NodeChange[] | undefined {
  if (release && (release.x !== grab.applied.x || release.y !== grab.applied.y)) {
    grab.lead = { x: grab.lead.x + (release.x - grab.applied.x) / zoom, y: grab.lead.y + (release.y - grab.applied.y) / zoom };
    grab.applied = release;
  } else if (grab.stepped || !hasLead(grab)) {
    return undefined;
  }
  return changesAt(grab, true);
}

/** The drop the drag still owes when React Flow ended it without one while the nodes had moved. */
export function pendingDrop(grab: DragGrab): NodeChange[] | undefined {
  return grab.dropped || !hasLead(grab) ? undefined : changesAt(grab, false);
}
