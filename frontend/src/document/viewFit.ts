// View helpers: the box around a set of nodes, and the viewports that frame
// a graph, a selection or one node.
import { minZoom } from "./constants";
import { inheritedFrameState } from "./membership";
import { absolutePosition, framesById } from "./positions";
import { nodeSize } from "./sizes";
import type { Graph, GraphNode, Size, Viewport } from "./types";

export interface Bounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

function boundsOf(nodes: Iterable<GraphNode>, byId: ReadonlyMap<string, GraphNode>, frameSize: (node: GraphNode) => Size): Bounds {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const node of nodes) {
    const { x, y } = absolutePosition(node, byId);
    const { width, height } = frameSize(node);
    left = Math.min(left, x);
    top = Math.min(top, y);
    right = Math.max(right, x + width);
    bottom = Math.max(bottom, y + height);
  }
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/** The box around all nodes of a graph at their absolute positions: frames with their width and height, task nodes with `nodeSize`. */
export function fragmentBounds(graph: Graph): Bounds {
  return boundsOf(graph.nodes, framesById(graph.nodes), (node) => (node.type === "frame" ? { width: node.width, height: node.height } : nodeSize(node)));
}

/**
 * A viewport that centres the visible nodes (or, with selection only, the
 * selected nodes and the ends of selected wires, each as its outermost
 * collapsed frame) in a view of the given pixel size, zoomed to leave room
 * and never beyond 1.04. Nothing when a side is 0 or no node counts.
 */
export function fitViewport(graph: Graph, size: Size, selectionOnly = false): Viewport | undefined {
  if (size.width === 0 || size.height === 0) return undefined;
  const states = inheritedFrameState(graph.nodes);
  let wanted: Set<string> | undefined;
  if (selectionOnly) {
    wanted = new Set();
    const shown = (id: string) => states.get(id)?.collapsedAncestor ?? id;
    for (const node of graph.nodes) if (node.selected) wanted.add(shown(node.id));
    for (const wire of graph.edges) {
      if (!wire.selected) continue;
      wanted.add(shown(wire.source));
      wanted.add(shown(wire.target));
    }
  }
  const counted = graph.nodes.filter((node) => states.get(node.id)?.collapsedAncestor === undefined && (!wanted || wanted.has(node.id)));
  if (counted.length === 0) return undefined;
  const box = boundsOf(counted, framesById(graph.nodes), nodeSize);
  const zoom = Math.max(minZoom, Math.min(size.width / (box.width * 1.32), size.height / (box.height * 1.32), 1.04));
  return { x: size.width / 2 - (box.x + box.width / 2) * zoom, y: size.height / 2 - (box.y + box.height / 2) * zoom, zoom };
}

/** A viewport that centres one node with 72 units of room, zoomed to at most 1. Nothing for a missing node or a side of 0. */
export function viewportForNode(graph: Graph, nodeId: string, size: Size): Viewport | undefined {
  const node = graph.nodes.find((candidate) => candidate.id === nodeId);
  if (!node || size.width === 0 || size.height === 0) return undefined;
  const { x, y } = absolutePosition(node, framesById(graph.nodes));
  const { width, height } = nodeSize(node);
  const zoom = Math.max(minZoom, Math.min(1, size.width / (width + 72), size.height / (height + 72)));
  return { x: size.width / 2 - (x + width / 2) * zoom, y: size.height / 2 - (y + height / 2) * zoom, zoom };
}
