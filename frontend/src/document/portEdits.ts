// Port edits: reordering, renaming, retyping, deleting and appending ports.
import { fitFrames } from "./frameFit";
import { otherSide, setNodePorts, type PortSide } from "./portLists";
import { hasEditablePorts, isPortNameTaken } from "./ports";
import { translate } from "../shell/i18n/language";
import type { Graph, GraphNode, Port, PortType, TaskNode } from "./types";

function findTask(graph: Graph, nodeId: string): { node: TaskNode; index: number } | undefined {
  const index = graph.nodes.findIndex((node) => node.id === nodeId);
  const node = graph.nodes[index];
  return node?.type === "task" ? { node, index } : undefined;
}

function replaced(nodes: readonly GraphNode[], index: number, node: GraphNode): GraphNode[] {
  const next = nodes.slice();
  next[index] = node;
  return next;
}

/**
 * Moves a port to an index of its side's list (counted without it). The
 * same graph when the node or port is missing or the index is outside the
 * list or the port's own.
 */
export function movePort<G extends Graph>(graph: G, nodeId: string, side: PortSide, portId: string, index: number): G {
  const found = findTask(graph, nodeId);
  if (!found) return graph;
  const ports = found.node.data[side];
  const from = ports.findIndex((port) => port.id === portId);
  if (from < 0 || !Number.isInteger(index) || index < 0 || index >= ports.length || index === from) return graph;
  const list = ports.slice();
  const [port] = list.splice(from, 1);
  list.splice(index, 0, port);
  return { ...graph, nodes: replaced(graph.nodes, found.index, setNodePorts(found.node, side, list)) };
}

export interface PortPatch {
  name?: string;
  type?: PortType;
}

/**
 * Renames or retypes a port, or deletes it (no patch) with its wires; with
 * in=out on, its partner follows. A packed node takes pure renames only.
 * The same graph when refused: no editable ports, a missing port, or a name
 * that another port of the side has.
 */
export function editPort<G extends Graph>(graph: G, nodeId: string, side: PortSide, portId: string, patch?: PortPatch | null): G {
  const found = findTask(graph, nodeId);
  if (!found) return graph;
  const { node, index } = found;
  const data = node.data;
  if (!hasEditablePorts(data.kind)) return graph;
  if (data.subgraph !== undefined) {
    if (!patch || patch.name === undefined || "type" in patch || "id" in patch) return graph;
  }
  const ports = data[side];
  const position = ports.findIndex((port) => port.id === portId);
  if (position < 0) return graph;
  if (patch && patch.name !== undefined && isPortNameTaken(ports, patch.name, portId)) return graph;
  let list: Port[];
  let edges = graph.edges;
  if (patch) {
    const port = ports[position];
    list = ports.slice();
    list[position] = { ...port, ...(patch.name !== undefined ? { name: patch.name } : {}), ...(patch.type !== undefined ? { type: patch.type } : {}) };
  } else {
    list = ports.filter((port) => port.id !== portId);
    const partner = data.inEqualsOut === true ? data[otherSide(side)][position]?.id : undefined;
    const at = (wireNode: string, handle: string, wireSide: PortSide) =>
      wireNode === nodeId && (wireSide === side ? handle === portId : handle === partner);
    edges = edges.filter((wire) => !at(wire.target, wire.targetHandle, "inputs") && !at(wire.source, wire.sourceHandle, "outputs"));
  }
  return { ...graph, nodes: fitFrames(replaced(graph.nodes, index, setNodePorts(node, side, list))), edges };
}

/**
 * Appends a port; without a name it is called "Input n" or "Output n" (in the
 * current language) with the first free n from the side's count + 1. The
 * same graph for a packed node, a kind without editable ports, the wrong
 * side of an Input or Output node, an id the node uses already, or a name
 * taken on the side.
 */
export function appendPort<G extends Graph>(graph: G, nodeId: string, side: PortSide, port: { id: string; name?: string; type: PortType }): G {
  const found = findTask(graph, nodeId);
  if (!found) return graph;
  const { node, index } = found;
  const data = node.data;
  if (data.subgraph !== undefined || !hasEditablePorts(data.kind)) return graph;
  if ((data.boundary === "input" && side === "inputs") || (data.boundary === "output" && side === "outputs")) return graph;
  const used = [data.inputs, data.outputs, data.originalPorts?.inputs ?? [], data.originalPorts?.outputs ?? []];
  if (used.some((list) => list.some((existing) => existing.id === port.id))) return graph;
  const ports = data[side];
  if (port.name !== undefined && isPortNameTaken(ports, port.name)) return graph;
  let name = port.name;
  if (name === undefined) {
    const prefix = translate(side === "inputs" ? "输入 " : "输出 ");
    const taken = new Set(ports.map((existing) => existing.name));
    let number = ports.length + 1;
    while (taken.has(prefix + number)) number += 1;
    name = prefix + number;
  }
  const added = setNodePorts(node, side, [...ports, { id: port.id, name, type: port.type }]);
  return { ...graph, nodes: fitFrames(replaced(graph.nodes, index, added)) };
}
