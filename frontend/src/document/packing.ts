// Packing selected nodes into a packed node whose inside is a canvas of its
// own, with one Input and one Output node that carry the packed node's ports.
import { palette, nodeWidth } from "./constants";
import { blankDefinition, createTaskNode } from "./construction";
import { childrenByParent, fitFrames } from "./frameFit";
import { findBoundaryNodes, orderNodes, portKey } from "./graphRules";
import { newId } from "./ids";
import { selectedWithMembers } from "./membership";
import { absolutePosition, addPoints, deselected, subtractPoints } from "./positions";
import { uniquePortNames } from "./ports";
import { nodeSize } from "./sizes";
import { translate } from "../shell/i18n/language";
import type { Boundary, Graph, GraphNode, Port, PortLists, TaskNode, Wire } from "./types";
import { resolveWire } from "./wireEnds";

/** Where the packed box's top-left lands on the inner canvas. */
const innerOrigin = { x: 326, y: 80 };

/** The selected task nodes and the task nodes inside selected frames, never Input or Output nodes. */
export function packableNodes(nodes: readonly GraphNode[]): TaskNode[] {
  const ids = selectedWithMembers(nodes);
  return nodes.filter((node): node is TaskNode => node.type === "task" && ids.has(node.id));
}

function interfaceNode(boundary: Boundary, position: { x: number; y: number }): TaskNode {
  const input = boundary === "input";
  const node = createTaskNode(newId(input ? "input" : "output"), {
    ...blankDefinition,
    title: input ? "Input" : "Output",
    glyph: input ? "inlet" : "outlet",
    color: input ? palette[1] : palette[3],
  }, position);
  return { ...node, data: { ...node.data, boundary } };
}

/**
 * Replaces the packable selection (at least two task nodes) by one packed
 * node; the frames whose members all go inside go with them. Wires that
 * cross the border are routed through new interface ports. The packed node
 * is selected. The same graph with fewer than two packable nodes.
 */
export function packSelectedNodes<G extends Graph>(graph: G, id: string = newId("node")): G {
  const nodes = graph.nodes;
  const selection = selectedWithMembers(nodes);
  // One walk: the packed tasks, their box in absolute positions, and the
  // frames by id (parents come before members, so each lookup finds them).
  const byId = new Map<string, GraphNode>();
  const tasks = new Set<string>();
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const node of nodes) {
    if (node.type === "frame") {
      byId.set(node.id, node);
      continue;
    }
    if (!selection.has(node.id)) continue;
    tasks.add(node.id);
    const { x, y } = absolutePosition(node, byId);
    const { width, height } = nodeSize(node);
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x + width);
    maxY = Math.max(maxY, y + height);
  }
  if (tasks.size < 2) return graph;

  const children = childrenByParent(nodes);
  const frames = new Set<string>();
  for (let index = nodes.length - 1; index >= 0; index -= 1) {
    const frame = nodes[index];
    if (frame.type !== "frame") continue;
    const members = children.get(frame.id);
    const inside = members
      ? members.every((member) => (member.type === "frame" ? frames.has(member.id) : tasks.has(member.id)))
      : selection.has(frame.id);
    if (inside) frames.add(frame.id);
  }

  const shift = { x: innerOrigin.x - minX, y: innerOrigin.y - minY };
  const rowY = innerOrigin.y - 24 + (maxY - minY) / 2;
  const inlet = interfaceNode("input", { x: 0, y: rowY });
  const outlet = interfaceNode("output", { x: maxX + shift.x + 102, y: rowY });
  const packedAt = { x: (minX + maxX - nodeWidth) / 2, y: (minY + maxY) / 2 - 42 };

  // The nodes at both ends of the wires that cross the border, for resolving them.
  const crossingEnds = new Set<string>();
  for (const wire of graph.edges) {
    if (tasks.has(wire.source) === tasks.has(wire.target)) continue;
    crossingEnds.add(wire.source);
    crossingEnds.add(wire.target);
  }
  const endsById = new Map<string, GraphNode>();
  const outerNodes: GraphNode[] = [];
  const innerNodes: GraphNode[] = [];
  // The parent frame shared by the moved nodes whose own frame stays outside.
  let firstTop = true;
  let sharedParent: string | undefined;
  for (const node of nodes) {
    if (crossingEnds.has(node.id)) endsById.set(node.id, node);
    if (!tasks.has(node.id) && !frames.has(node.id)) {
      outerNodes.push(deselected(node));
      continue;
    }
    if (node.parentId !== undefined && frames.has(node.parentId)) {
      innerNodes.push(deselected(node));
      continue;
    }
    if (firstTop) sharedParent = node.parentId;
    else if (sharedParent !== node.parentId) sharedParent = undefined;
    firstTop = false;
    const { parentId: _old, selected: _selected, ...rest } = node;
    innerNodes.push({ ...rest, position: addPoints(absolutePosition(node, byId), shift) } as GraphNode);
  }
  const parent = sharedParent === undefined ? undefined : byId.get(sharedParent);

  const inletPorts: Port[] = [];
  const outletPorts: Port[] = [];
  const inputPorts = new Map<string, Port>();
  const outputPorts = new Map<string, Port>();
  const innerWires: Wire[] = [];
  const outerWires: Wire[] = [];
  for (const wire of graph.edges) {
    const plain = deselected(wire);
    const sourceIn = tasks.has(wire.source);
    const targetIn = tasks.has(wire.target);
    if (sourceIn === targetIn) {
      (sourceIn ? innerWires : outerWires).push(plain);
      continue;
    }
    const ends = resolveWire(endsById, wire);
    if (!ends) continue;
    if (targetIn) {
      const key = portKey(wire.target, wire.targetHandle);
      let port = inputPorts.get(key);
      if (!port) {
        port = { id: newId("port"), name: ends.input.name, type: ends.input.type };
        inputPorts.set(key, port);
        inletPorts.push(port);
        innerWires.push({ id: newId("link"), source: inlet.id, target: wire.target, sourceHandle: port.id, targetHandle: wire.targetHandle, arrow: "forward" });
      }
      outerWires.push({ ...plain, target: id, targetHandle: port.id });
    } else {
      const key = portKey(wire.source, wire.sourceHandle);
      let port = outputPorts.get(key);
      if (!port) {
        port = { id: newId("port"), name: ends.output.name, type: ends.output.type };
        outputPorts.set(key, port);
        outletPorts.push(port);
        innerWires.push({ id: newId("link"), source: wire.source, target: outlet.id, sourceHandle: wire.sourceHandle, targetHandle: port.id, arrow: "forward" });
      }
      outerWires.push({ ...plain, source: id, sourceHandle: port.id });
    }
  }
  const inputs = uniquePortNames(inletPorts);
  const outputs = uniquePortNames(outletPorts);
  const inletNode: TaskNode = { ...inlet, data: { ...inlet.data, outputs: inputs } };
  const outletNode: TaskNode = { ...outlet, data: { ...outlet.data, inputs: outputs } };
  const subgraph: Graph = { nodes: fitFrames(orderNodes([inletNode, outletNode, ...innerNodes])), edges: innerWires };

  const packed = createTaskNode(
    id,
    { ...blankDefinition, title: translate("打包节点"), glyph: "package", color: palette[2], inputs, outputs, subgraph },
    parent ? subtractPoints(packedAt, absolutePosition(parent, byId)) : packedAt,
  );
  if (parent) packed.parentId = parent.id;
  packed.selected = true;
  return { ...graph, nodes: fitFrames([...outerNodes, packed]), edges: outerWires };
}

/** The packed node at the end of the path, each id naming a packed node of the canvas before it. */
export function packedNodeAt(graph: Graph, path: readonly string[]): TaskNode | undefined {
  let current: Graph = graph;
  let found: TaskNode | undefined;
  for (const id of path) {
    const node = current.nodes.find((candidate) => candidate.id === id);
    if (node?.type !== "task" || node.data.subgraph === undefined) return undefined;
    found = node;
    current = node.data.subgraph;
  }
  return found;
}

/** The wires without those at ports of the node that are not in the given lists. Always a new list. */
export function pruneNodeWires(wires: readonly Wire[], nodeId: string, ports: PortLists): Wire[] {
  let inputs: Set<string> | undefined;
  let outputs: Set<string> | undefined;
  return wires.filter((wire) => {
    if (wire.target === nodeId) {
      inputs ??= new Set(ports.inputs.map((port) => port.id));
      if (!inputs.has(wire.targetHandle)) return false;
    }
    if (wire.source === nodeId) {
      outputs ??= new Set(ports.outputs.map((port) => port.id));
      if (!outputs.has(wire.sourceHandle)) return false;
    }
    return true;
  });
}

/** The ports a packed node shows for an inner canvas: the Input node's outputs and the Output node's inputs. */
export function packedPorts(subgraph: Graph): PortLists {
  const { inlet, outlet } = findBoundaryNodes(subgraph);
  return { inputs: inlet?.data.outputs ?? [], outputs: outlet?.data.inputs ?? [] };
}
