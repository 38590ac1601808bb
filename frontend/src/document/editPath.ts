// The one road by which an edit reaches its canvas, also one nested inside
// packed nodes: every enclosing packed node is re-derived on the way back up.
import { fitFrames } from "./frameFit";
import { propagateDotTypes } from "./graphRules";
import { packedPorts, pruneNodeWires } from "./packing";
import type { Graph, GraphNode, PortLists, Wire } from "./types";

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
  // Usually no wire loses its port: the old list is kept then, so that
  // history snapshots share it and large canvases copy nothing.
  const edges = losesWires(graph.edges, id, ports) ? pruneNodeWires(graph.edges, id, ports) : graph.edges;
  return propagateDotTypes({ ...graph, nodes: fitFrames(nodes), edges });
}

/** Whether a wire enters or leaves the node at a port that the lists lack. */
function losesWires(wires: readonly Wire[], nodeId: string, ports: PortLists): boolean {
  const has = (list: readonly { id: string }[], id: string) => list.some((port) => port.id === id);
  return wires.some(
    (wire) => (wire.target === nodeId && !has(ports.inputs, wire.targetHandle)) || (wire.source === nodeId && !has(ports.outputs, wire.sourceHandle)),
  );
}
