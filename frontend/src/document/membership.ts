// Frame membership: grouping a selection, moving nodes into and out of
// frames, dropping dragged nodes into the frame under them, and what frames
// pass down to their members.
import { createFrame } from "./construction";
import { fitFrames } from "./frameFit";
import { orderNodes } from "./graphRules";
import { newId } from "./ids";
import { absolutePosition, deselected, framesById, hasAncestorIn, reparentNode, subtractPoints } from "./positions";
import { nodeSize } from "./sizes";
import type { GraphNode, Point } from "./types";

export interface InheritedFrameState {
  /** The node's own opacity times its parent frame's effective opacity. */
  opacity: number;
  /** The outermost collapsed frame above the node. */
  collapsedAncestor?: string;
  /** The node is itself a collapsed frame. */
  collapsedFrame: boolean;
}

/**
 * Every selected node and every member, at any depth, of a selected frame;
 * never an Input or Output node. One walk: parents must come before members.
 */
export function selectedWithMembers(nodes: readonly GraphNode[]): Set<string> {
  const result = new Set<string>();
  const takenFrames = new Set<string>();
  for (const node of nodes) {
    const taken = node.selected === true || (node.parentId !== undefined && takenFrames.has(node.parentId));
    if (!taken) continue;
    if (node.type === "frame") takenFrames.add(node.id);
    else if (node.data.boundary !== undefined) continue;
    result.add(node.id);
  }
  return result;
}

/** Opacity and collapsed state that each node inherits from its frames; parents must come before members. */
export function inheritedFrameState(nodes: readonly GraphNode[]): Map<string, InheritedFrameState> {
  const states = new Map<string, InheritedFrameState>();
  for (const node of nodes) {
    const parent = node.parentId === undefined ? undefined : states.get(node.parentId);
    const collapsedFrame = node.type === "frame" && node.data.collapsed;
    const state: InheritedFrameState = { opacity: node.data.opacity * (parent?.opacity ?? 1), collapsedFrame };
    const ancestor = parent?.collapsedAncestor ?? (parent?.collapsedFrame ? node.parentId : undefined);
    if (ancestor !== undefined) state.collapsedAncestor = ancestor;
    states.set(node.id, state);
  }
  return states;
}

/**
 * Wraps the selected nodes without a selected ancestor in a new selected
 * frame: inside their common parent frame when they share one, else at the
 * top level at the given position. Always a new list.
 */
export function groupSelectedNodes(nodes: readonly GraphNode[], position: Point, id: string = newId("group")): GraphNode[] {
  const byId = framesById(nodes);
  const selected = new Set<string>();
  for (const node of nodes) if (node.selected) selected.add(node.id);
  const roots = nodes.filter((node) => node.selected && !hasAncestorIn(node, byId, selected));
  const parentId = roots[0]?.parentId;
  const parent = parentId !== undefined && roots.every((root) => root.parentId === parentId) ? byId.get(parentId) : undefined;
  const frame = createFrame(parent ? subtractPoints(position, absolutePosition(parent, byId)) : position, id);
  if (parent) frame.parentId = parent.id;
  frame.selected = true;
  byId.set(frame.id, frame);
  const rootIds = new Set(roots.map((root) => root.id));
  const changed = nodes.map((node): GraphNode => {
    if (rootIds.has(node.id)) return { ...reparentNode(node, frame, byId), selected: false };
    return deselected(node);
  });
  return fitFrames(orderNodes([frame, ...changed]));
}

/**
 * Moves a node or frame into a frame (add) or, when it is a direct member,
 * out of it to the frame's own parent (remove), at the same absolute
 * position. The same list when refused (a frame would contain itself) or
 * when the parent does not change.
 */
export function setFrameMember<N extends GraphNode>(nodes: readonly N[], frameId: string, memberId: string, add: boolean): N[] {
  const byId = framesById(nodes);
  const frame = byId.get(frameId);
  const member = nodes.find((node) => node.id === memberId);
  const same = nodes as N[];
  if (frame?.type !== "frame" || !member || frameId === memberId) return same;
  if (add && (member.id === frame.id || hasAncestorIn(frame, byId, new Set([member.id])))) return same;
  if (!add && member.parentId !== frameId) return same;
  const parent = add ? frame : frame.parentId === undefined ? undefined : byId.get(frame.parentId);
  if (member.parentId === parent?.id) return same;
  const moved = reparentNode(member, parent, byId);
  return fitFrames(orderNodes(nodes.map((node) => (node.id === memberId ? (moved as N) : node))));
}

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const contains = (outer: Rect, inner: Rect): boolean =>
  inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;

/**
 * After a drag: each moved node without a moved ancestor joins the smallest
 * frame that wholly contains it (frames as their drag preview shows them),
 * stays in its frame while that still contains it (unless a smaller frame
 * nested in it does), or goes to the top level. Never into a moved or
 * collapsed frame. Frames are refitted, previews cleared. Always a new list.
 */
export function dropIntoFrames<N extends GraphNode>(nodes: readonly N[], movedIds: Iterable<string>): N[] {
  const byId = framesById(nodes);
  const moved = new Set(movedIds);
  const excluded = new Set(moved);
  for (const node of nodes) if (node.type === "frame" && node.data.collapsed) excluded.add(node.id);
  const candidates: { id: string; rect: Rect; area: number }[] = [];
  for (const node of nodes) {
    if (node.type !== "frame" || excluded.has(node.id) || hasAncestorIn(node, byId, excluded)) continue;
    const absolute = absolutePosition(node, byId);
    const rect = node.preview
      ? { x: absolute.x + node.preview.x, y: absolute.y + node.preview.y, width: node.preview.width, height: node.preview.height }
      : { x: absolute.x, y: absolute.y, width: node.width, height: node.height };
    candidates.push({ id: node.id, rect, area: rect.width * rect.height });
  }
  // Smallest first; the sort is stable, so equal areas keep list order.
  candidates.sort((a, b) => a.area - b.area);
  const candidateById = new Map(candidates.map((candidate) => [candidate.id, candidate]));

  const result = nodes.map((node) => {
    if (!moved.has(node.id) || hasAncestorIn(node, byId, moved)) return node;
    const absolute = absolutePosition(node, byId);
    const rect = { ...absolute, ...nodeSize(node) };
    const current = node.parentId === undefined ? undefined : candidateById.get(node.parentId);
    let parentId: string | undefined;
    if (current && contains(current.rect, rect)) {
      const within = new Set([current.id]);
      const inner = candidates.find(
        (candidate) => candidate !== current && contains(candidate.rect, rect) && hasAncestorIn(byId.get(candidate.id)!, byId, within),
      );
      parentId = (inner ?? current).id;
    } else {
      parentId = candidates.find((candidate) => contains(candidate.rect, rect))?.id;
    }
    if (parentId === node.parentId) return node;
    const { parentId: _old, ...rest } = node;
    if (parentId === undefined) return { ...rest, position: absolute } as N;
    return { ...rest, parentId, position: subtractPoints(absolute, absolutePosition(byId.get(parentId)!, byId)) } as N;
  });
  const fitted = fitFrames(orderNodes(result));
  return fitted === nodes ? nodes.slice() : fitted;
}
