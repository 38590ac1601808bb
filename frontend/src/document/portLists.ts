// Port lists of one node: the in=out mode and replacing one side's list,
// with the mirror side and a packed node's inner interface kept in step.
import { findBoundaryNodes } from "./graphRules";
import { newId } from "./ids";
import type { Graph, GraphNode, Port, PortLists, TaskNode, TaskNodeData } from "./types";

export type PortSide = "inputs" | "outputs";

export const otherSide = (side: PortSide): PortSide => (side === "inputs" ? "outputs" : "inputs");

/** The message for a port name already used on that side; callers show it, the operations refuse silently. */
export function duplicatePortNameMessage(side: PortSide): string {
  return side === "inputs" ? "输入端口名称不能重复。" : "输出端口名称不能重复。";
}

/**
 * Pairs inputs and outputs by name: each input keeps its place and takes the
 * output of its name (retyped like it) or a new copy of itself as partner;
 * outputs without an input follow, each with a new partner input.
 */
export function mergeInOutPorts(ports: PortLists): PortLists {
  const byName = new Map<string, Port>();
  for (const output of ports.outputs) if (!byName.has(output.name)) byName.set(output.name, output);
  const inputs: Port[] = [];
  const outputs: Port[] = [];
  for (const input of ports.inputs) {
    inputs.push(input);
    const partner = byName.get(input.name);
    if (partner) {
      byName.delete(input.name);
      outputs.push(partner.type === input.type ? partner : { ...partner, type: input.type });
    } else {
      outputs.push({ ...input, id: newId("port") });
    }
  }
  const unmatched = new Set(byName.values());
  for (const output of ports.outputs) {
    if (!unmatched.has(output)) continue;
    outputs.push(output);
    inputs.push({ ...output, id: newId("port") });
  }
  return { inputs, outputs };
}

/**
 * Switches in=out. On: the current ports are kept as `originalPorts` and
 * merged by name (the same data when it is on already). Off: the kept ports
 * come back.
 */
export function setInEqualsOut<D extends TaskNodeData>(data: D, on: boolean): D {
  if (on) {
    if (data.inEqualsOut === true) return data;
    const merged = mergeInOutPorts(data);
    return { ...data, inEqualsOut: true, originalPorts: { inputs: data.inputs, outputs: data.outputs }, inputs: merged.inputs, outputs: merged.outputs };
  }
  const { originalPorts, ...rest } = data;
  return { ...rest, inEqualsOut: false, inputs: originalPorts?.inputs ?? data.inputs, outputs: originalPorts?.outputs ?? data.outputs } as D;
}

/** A graph's interface node of the given boundary with one port list replaced. */
function withInterfacePorts(graph: Graph, boundary: "input" | "output", ports: Port[]): Graph {
  const { inlet, outlet } = findBoundaryNodes(graph);
  const target = boundary === "input" ? inlet : outlet;
  if (!target) return graph;
  const side: PortSide = boundary === "input" ? "outputs" : "inputs";
  const replaced: TaskNode = { ...target, data: { ...target.data, [side]: ports } };
  return { ...graph, nodes: graph.nodes.map((node: GraphNode) => (node === target ? replaced : node)) };
}

/**
 * Gives one side of the node a new port list. With in=out on, the other side
 * is rebuilt as its mirror, each partner keeping the id of the port that
 * stood opposite before. On a packed node the inner Input node's outputs or
 * Output node's inputs become the same list.
 */
export function setNodePorts(node: TaskNode, side: PortSide, ports: Port[]): TaskNode {
  const data = node.data;
  if (data.inEqualsOut === true) {
    const other = otherSide(side);
    const before = new Map<string, number>();
    data[side].forEach((port, index) => before.set(port.id, index));
    const mirror = ports.map((port): Port => {
      const index = before.get(port.id);
      const partner = index === undefined ? undefined : data[other][index];
      return { id: partner?.id ?? newId("port"), name: port.name, type: port.type };
    });
    return { ...node, data: { ...data, [side]: ports, [other]: mirror } };
  }
  if (data.subgraph !== undefined) {
    const subgraph = withInterfacePorts(data.subgraph, side === "inputs" ? "input" : "output", ports);
    return { ...node, data: { ...data, [side]: ports, subgraph } };
  }
  return { ...node, data: { ...data, [side]: ports } };
}
