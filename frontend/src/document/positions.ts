// Points and positions: a node's position is relative to its parent frame;
// these helpers convert between that and canvas coordinates.
import type { GraphNode, Point } from "./types";

export function addPoints(a: Point, b: Point): Point {
  return { x: a.x + b.x, y: a.y + b.y };
}

export function subtractPoints(a: Point, b: Point): Point {
  return { x: a.x - b.x, y: a.y - b.y };
}

/** The nodes of a list by id. */
export function nodesById<N extends GraphNode>(nodes: readonly N[]): Map<string, N> {
  const byId = new Map<string, N>();
  for (const node of nodes) byId.set(node.id, node);
  return byId;
}

/**
 * The frames of a list by id: all that position lookups need, since only
 * frames are parents. Much smaller than a map of every node on large canvases.
 */
export function framesById(nodes: readonly GraphNode[]): Map<string, GraphNode> {
  const byId = new Map<string, GraphNode>();
  for (const node of nodes) if (node.type === "frame") byId.set(node.id, node);
  return byId;
}

/** The node's position plus that of every frame above it; the walk stops at a parent missing from the map. */
export function absolutePosition(node: GraphNode, byId: ReadonlyMap<string, GraphNode>): Point {
  let x = node.position.x;
  let y = node.position.y;
  let parent = node.parentId === undefined ? undefined : byId.get(node.parentId);
  while (parent) {
    x += parent.position.x;
    y += parent.position.y;
    parent = parent.parentId === undefined ? undefined : byId.get(parent.parentId);
  }
  return { x, y };
}

/** Whether a frame on the node's parent chain is in the set (the node itself does not count). */
export function hasAncestorIn(node: GraphNode, byId: ReadonlyMap<string, GraphNode>, ids: ReadonlySet<string>): boolean {
  let parentId = node.parentId;
  while (parentId !== undefined) {
    if (ids.has(parentId)) return true;
    parentId = byId.get(parentId)?.parentId;
  }
  return false;
}

/** A copy of the node under a new parent frame (or at the top level), at the same absolute position. */
export function reparentNode<N extends GraphNode>(node: N, parent: GraphNode | undefined, byId: ReadonlyMap<string, GraphNode>): N {
  const absolute = absolutePosition(node, byId);
  const { parentId: _old, ...rest } = node;
  if (!parent) return { ...rest, position: absolute } as N;
  return { ...rest, parentId: parent.id, position: subtractPoints(absolute, absolutePosition(parent, byId)) } as N;
}

/** The node with `selected` off; the same node when it is not selected. */
export function deselected<T extends { selected?: boolean }>(item: T): T {
  return item.selected ? { ...item, selected: false } : item;
}
