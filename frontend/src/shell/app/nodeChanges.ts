// The canvas's node changes applied to a graph: React Flow's standard
// application, sizes taken over from user resizes, frames refitted where
// needed, and whether the change is an undo step.
import { applyNodeChanges, type NodeChange } from "@xyflow/react";
import { fitFrames, type Graph, type GraphNode, type Size } from "../../document";

export interface NodeChangeSummary {
  /** Moves with a position, or user resizes: an undo step. */
  recorded: boolean;
  resized: boolean;
  moved: boolean;
  /** A position change reported the end of dragging. */
  dragEnded: boolean;
}

export function summarizeNodeChanges(changes: readonly NodeChange[]): NodeChangeSummary {
  const summary: NodeChangeSummary = { recorded: false, resized: false, moved: false, dragEnded: false };
  for (const change of changes) {
    if (change.type === "position") {
      if (change.position) {
        summary.recorded = true;
        summary.moved = true;
      }
      if (change.dragging === false) summary.dragEnded = true;
    } else if (change.type === "dimensions" && change.resizing && change.setAttributes) {
      summary.recorded = true;
      summary.resized = true;
    }
  }
  return summary;
}

const sizeKeys = { comment: "commentSize", image: "imageSize", table: "tableSize" } as const;

/** A resized frame keeps its size by hand; a resized comment, image or table node stores its new size. */
function takeSize(node: GraphNode, size: Size): GraphNode {
  if (node.type === "frame") return { ...node, width: size.width, height: size.height, data: { ...node.data, manualSize: true } };
  const key = sizeKeys[node.data.kind as keyof typeof sizeKeys];
  if (!key) return node;
  return { ...node, data: { ...node.data, [key]: { width: size.width, height: size.height } } };
}

/**
 * The graph after the changes. Frames are refitted after a resize and after
 * moves that are not part of a node drag.
 */
export function applyCanvasNodeChanges<G extends Graph>(graph: G, changes: readonly NodeChange[], dragging: boolean): G {
  if (changes.length === 0) return graph;
  const summary = summarizeNodeChanges(changes);
  let nodes = applyNodeChanges(changes as NodeChange[], graph.nodes as never) as unknown as GraphNode[];
  if (summary.resized) {
    const sizes = new Map<string, Size>();
    for (const change of changes) {
      if (change.type === "dimensions" && change.resizing && change.setAttributes && change.dimensions) sizes.set(change.id, change.dimensions);
    }
    nodes = nodes.map((node) => {
      const size = sizes.get(node.id);
      return size ? takeSize(node, size) : node;
    });
  }
  if (summary.resized || (summary.moved && !dragging)) nodes = fitFrames(nodes);
  return { ...graph, nodes };
}
