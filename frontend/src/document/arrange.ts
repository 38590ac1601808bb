// Removing, moving, nudging and aligning nodes on one canvas.
import { fitFrames } from "./frameFit";
import { dropIntoFrames } from "./membership";
import { absolutePosition, addPoints, framesById, hasAncestorIn, reparentNode } from "./positions";
import { nodeSize } from "./sizes";
import type { Graph, GraphNode, Point } from "./types";

/**
 * Removes the nodes and every wire at them. Members of a removed frame move
 * to their nearest surviving ancestor (or the top level) at the same
 * absolute position. Input and Output nodes are not protected here. Always a
 * new graph.
 */
export function removeNodes<G extends Graph>(graph: G, ids: Iterable<string>): G {
  const removed = ids instanceof Set ? (ids as ReadonlySet<string>) : new Set(ids);
  const byId = framesById(graph.nodes);
  const nodes: GraphNode[] = [];
  for (const node of graph.nodes) {
    if (removed.has(node.id)) continue;
    if (node.parentId === undefined || !removed.has(node.parentId)) {
      nodes.push(node);
      continue;
    }
    let ancestor = byId.get(node.parentId);
    while (ancestor && removed.has(ancestor.id)) ancestor = ancestor.parentId === undefined ? undefined : byId.get(ancestor.parentId);
    nodes.push(reparentNode(node, ancestor, byId));
  }
  const edges = graph.edges.filter((wire) => !removed.has(wire.source) && !removed.has(wire.target));
  return { ...graph, nodes: fitFrames(nodes), edges };
}

/** Removes the selected wires, then the selected frames and task nodes other than Input and Output nodes. */
export function removeSelection<G extends Graph>(graph: G): G {
  const edges = graph.edges.filter((wire) => !wire.selected);
  const ids = new Set<string>();
  for (const node of graph.nodes) {
    if (node.selected && (node.type === "frame" || node.data.boundary === undefined)) ids.add(node.id);
  }
  return removeNodes({ ...graph, edges }, ids);
}

/**
 * Moves the listed nodes that have no listed ancestor by delta (members move
 * with their frames); then either drops them into the frames under them
 * (reparent) or refits the frames. Always a new graph.
 */
export function moveNodes<G extends Graph>(graph: G, ids: Iterable<string>, delta: Point, reparent = false): G {
  const moved = new Set(ids);
  const byId = framesById(graph.nodes);
  const shifted = graph.nodes.map((node) =>
    moved.has(node.id) && !hasAncestorIn(node, byId, moved) ? { ...node, position: addPoints(node.position, delta) } : node,
  );
  return { ...graph, nodes: reparent ? dropIntoFrames(shifted, moved) : fitFrames(shifted) };
}

/** Moves the selected nodes by delta, without reparenting. */
export function nudgeSelection<G extends Graph>(graph: G, delta: Point): G {
  const ids: string[] = [];
  for (const node of graph.nodes) if (node.selected) ids.push(node.id);
  return moveNodes(graph, ids, delta);
}

export type AlignSide = "left" | "right" | "top" | "bottom";

/**
 * Aligns the absolute edges of the selected task nodes: left and top edges
 * on the smallest, right and bottom edges on the largest. The same graph with
 * fewer than two selected task nodes or when they are already aligned.
 */
export function alignSelection<G extends Graph>(graph: G, side: AlignSide): G {
  const selected = graph.nodes.filter((node) => node.selected && node.type === "task");
  if (selected.length < 2) return graph;
  const byId = framesById(graph.nodes);
  const horizontal = side === "left" || side === "right";
  const far = side === "right" || side === "bottom";
  const edges = new Map<string, number>();
  for (const node of selected) {
    const absolute = absolutePosition(node, byId);
    const size = nodeSize(node);
    edges.set(node.id, horizontal ? absolute.x + (far ? size.width : 0) : absolute.y + (far ? size.height : 0));
  }
  let target = far ? -Infinity : Infinity;
  for (const value of edges.values()) target = far ? Math.max(target, value) : Math.min(target, value);
  let aligned = true;
  for (const value of edges.values()) if (value !== target) aligned = false;
  if (aligned) return graph;
  const nodes = graph.nodes.map((node) => {
    const value = edges.get(node.id);
    if (value === undefined || value === target) return node;
    const shift = target - value;
    return { ...node, position: horizontal ? { x: node.position.x + shift, y: node.position.y } : { x: node.position.x, y: node.position.y + shift } };
  });
  return { ...graph, nodes: fitFrames(nodes) };
}
