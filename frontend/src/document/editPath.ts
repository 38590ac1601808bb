// The one road by which an edit reaches its canvas, also one nested inside
// packed nodes: every enclosing packed node is re-derived on the way back up.
import { fitFrames } from "./frameFit";
import { propagateDotTypes } from "./graphRules";
import { packedPorts, pruneNodeWires } from "./packing";
import type { Graph, GraphNode } from "./types";

/** An edit of one canvas: the new graph, the fields it changes, or its argument itself for no change. */
export type GraphEdit = (graph: Graph) => Graph | Partial<Graph>;

/**
 * Applies the edit to the canvas at the path (packed-node ids, outermost
 * first). On the way up each packed node takes the ports of its inner Input
 * and Output nodes, wires at vanished ports go, frames refit and Dot types
 * follow. The very same graph when the edit returns its argument or the
 * path leads nowhere.
 */
export function editAtPath<G extends Graph>(graph: G, path: readonly string[], edit: GraphEdit): G {
  return editFrom(graph, path, 0, edit);
}

function editFrom<G extends Graph>(graph: G, path: readonly string[], depth: number, edit: GraphEdit): G {
  if (depth === path.length) {
    const result = edit(graph);
    if (result === graph) return graph;
    return propagateDotTypes({ ...graph, ...result });
  }
  const id = path[depth];
  const index = graph.nodes.findIndex((node) => node.id === id);
  const node = graph.nodes[index];
  if (node?.type !== "task" || node.data.subgraph === undefined) return graph;
  const subgraph = editFrom(node.data.subgraph, path, depth + 1, edit);
  if (subgraph === node.data.subgraph) return graph;
  const ports = packedPorts(subgraph);
  const nodes: GraphNode[] = graph.nodes.slice();
  nodes[index] = { ...node, data: { ...node.data, subgraph, inputs: ports.inputs, outputs: ports.outputs } };
  const pruned = pruneNodeWires(graph.edges, id, ports);
  // When no wire went, the old list is kept, so that history snapshots share it.
  const edges = pruned.length === graph.edges.length ? graph.edges : pruned;
  return propagateDotTypes({ ...graph, nodes: fitFrames(nodes), edges });
}
