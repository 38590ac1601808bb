// The snap record of one running drag: the references collected at the drag
// start, and the shift of the dragged node's position changes while it moves.
import type { NodeChange } from "@xyflow/react";
import { nodeSize, type GraphNode } from "../document";
import { snapDraggedRect, type DragGuides, type SnapRect } from "./snapping";

/** What the snapping reads of a node in React Flow's node lookup. */
export interface SnapLookupNode {
  id: string;
  type?: string;
  parentId?: string;
  selected?: boolean;
  hidden?: boolean;
  style?: { opacity?: number | string };
  data: unknown;
  measured?: { width?: number; height?: number };
  internals: { positionAbsolute: { x: number; y: number } };
}

export interface SnapRecord {
  anchor: string;
  isTask: boolean;
  references: SnapRect[];
  offset: { x: number; y: number };
}

const isDotNode = (node: SnapLookupNode): boolean =>
  node.type === "task" && (node.data as { kind?: string } | undefined)?.kind === "dot";

/** The node's rectangle at the given absolute position: its measured size, or its size from the document when unmeasured. */
export function rectAt(node: SnapLookupNode, x: number, y: number): SnapRect {
  let width = node.measured?.width;
  let height = node.measured?.height;
  if (!width || !height) {
    const fallback = nodeSize(node as unknown as GraphNode);
    if (!width) width = fallback.width;
    if (!height) height = fallback.height;
  }
  return { x, y, width, height };
}

/** The node's rectangle where React Flow's lookup places it. */
export function lookupRect(node: SnapLookupNode): SnapRect {
  const at = node.internals.positionAbsolute;
  return rectAt(node, at.x, at.y);
}

function hasAncestor(node: SnapLookupNode, lookup: ReadonlyMap<string, SnapLookupNode>, id: string): boolean {
  const seen = new Set<string>();
  let parentId = node.parentId;
  while (parentId !== undefined && !seen.has(parentId)) {
    if (parentId === id) return true;
    seen.add(parentId);
    parentId = lookup.get(parentId)?.parentId;
  }
  return false;
}

function ancestorIds(node: SnapLookupNode, lookup: ReadonlyMap<string, SnapLookupNode>): Set<string> {
  const ids = new Set<string>();
  let parentId = node.parentId;
  while (parentId !== undefined && !ids.has(parentId)) {
    ids.add(parentId);
    parentId = lookup.get(parentId)?.parentId;
  }
  return ids;
}

/**
 * The snap record of a drag that starts now, or undefined when this drag does
 * not snap: a touch drag, several dragged or selected nodes, a Dot, or no
 * reference at all.
 */
export function startSnapRecord(
  eventType: string,
  draggedIds: readonly string[],
  lookup: ReadonlyMap<string, SnapLookupNode>,
): SnapRecord | undefined {
  if (!eventType.startsWith("mouse") || draggedIds.length !== 1) return undefined;
  const dragged = lookup.get(draggedIds[0]);
  if (dragged === undefined || isDotNode(dragged)) return undefined;
  const isTask = dragged.type === "task";
  const containers = ancestorIds(dragged, lookup);
  const references: SnapRect[] = [];
  let selected = 0;
  for (const node of lookup.values()) {
    if (node.selected) {
      selected += 1;
      if (selected > 1) return undefined;
    }
    if (node.id === dragged.id || node.hidden) continue;
    if (isTask && node.type === "frame") continue;
    if (isDotNode(node)) continue;
    if (Number(node.style?.opacity ?? 1) === 0) continue;
    if (containers.has(node.id) || hasAncestor(node, lookup, dragged.id)) continue;
    references.push(lookupRect(node));
  }
  if (references.length === 0) return undefined;
  return { anchor: dragged.id, isTask, references, offset: { x: 0, y: 0 } };
}

export interface SnapAdjustment<C> {
  changes: C[];
  /** The guides to show after this change list: a value, null to clear them, or undefined to leave them. */
  guides: DragGuides | null | undefined;
  /** False once the drop has ended the record. */
  keep: boolean;
}

/**
 * Shifts the anchor's position change by the snap offset. While dragging the
 * offset is computed anew; at the drop the last offset is applied once more and
 * the record ends.
 */
export function adjustNodeChanges<C extends NodeChange>(
  record: SnapRecord | undefined,
  changes: C[],
  lookup: ReadonlyMap<string, SnapLookupNode>,
  zoom: number,
): SnapAdjustment<C> {
  if (record === undefined) return { changes, guides: undefined, keep: false };
  const index = changes.findIndex((change) => change.type === "position" && change.id === record.anchor);
  if (index < 0) return { changes, guides: undefined, keep: true };
  const change = changes[index] as Extract<NodeChange, { type: "position" }>;
  if (change.position === undefined || typeof change.dragging !== "boolean") return { changes, guides: undefined, keep: true };
  let guides: DragGuides | null = null;
  let keep = true;
  if (change.dragging) {
    const anchor = lookup.get(record.anchor);
    if (anchor === undefined) return { changes, guides: undefined, keep: true };
    const parent = anchor.parentId !== undefined ? lookup.get(anchor.parentId) : undefined;
    const base = parent?.internals.positionAbsolute ?? { x: 0, y: 0 };
    const rect = rectAt(anchor, change.position.x + base.x, change.position.y + base.y);
    const result = snapDraggedRect(rect, record.references, zoom, record.isTask);
    record.offset = result.offset;
    guides = result.alignment.length > 0 || result.spacing.length > 0 ? result : null;
  } else {
    keep = false;
  }
  const { x, y } = record.offset;
  if (x === 0 && y === 0) return { changes, guides, keep };
  const shifted = changes.slice();
  shifted[index] = { ...change, position: { x: change.position.x + x, y: change.position.y + y } } as C;
  return { changes: shifted, guides, keep };
}
