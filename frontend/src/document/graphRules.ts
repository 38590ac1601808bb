// The structural rules that a schema cannot express: unique ids, parents,
// interface nodes, wires and what each node kind may carry. They also repair
// what older files lack (comment ports), keep one wire per input and bring
// node lists and dot types into their settled form.
import { fixedPorts } from "./constants";
import { describeNodeIssue } from "./issues";
import {
  commentPortsMessage,
  commentSizeMessage,
  dotPortsMessage,
  duplicateIdsMessage,
  duplicatePortIdsMessage,
  frameCycleMessage,
  imageSettingsMessage,
  inEqualsOutMessage,
  interfaceCountMessage,
  invalidInterfaceMessage,
  invalidWireMessage,
  missingGroupMessage,
  packedPortsMessage,
  tableDataMessage,
  tableSizeMessage,
  unknownTemplatePrefix,
} from "./messages";
import { supportsInEqualsOut } from "./ports";
import { isDot } from "./sizes";
import { translate } from "../shell/i18n/language";
import type { Boundary, FrameNode, Graph, GraphNode, NodeDefinition, Port, PortLists, PortType, TaskNode, Wire } from "./types";

/** State carried through one load. */
export interface GraphCheck {
  /** Ids of the project's templates; absent when template references are not tested. */
  embeddedTemplates?: ReadonlySet<string>;
  /** Wires dropped so far because a later wire entered the same input. */
  removedInputEdges: number;
}

export interface BoundaryNodes {
  inlet?: TaskNode;
  outlet?: TaskNode;
}

export function hasUniqueIds(items: readonly { id: string }[]): boolean {
  const ids = new Set<string>();
  for (const item of items) ids.add(item.id);
  return ids.size === items.length;
}

/** The identity of a connection. */
export function wireKey(wire: Pick<Wire, "source" | "sourceHandle" | "target" | "targetHandle">): string {
  return wire.source + ":" + wire.sourceHandle + ":" + wire.target + ":" + wire.targetHandle;
}

export function portKey(nodeId: string, portId: string): string {
  return nodeId + ":" + portId;
}

/** Stores the wire as the one entering its input; an earlier one is removed first, so the new one goes last. */
export function putInputWire(map: Map<string, Wire>, wire: Wire): void {
  const key = portKey(wire.target, wire.targetHandle);
  map.delete(key);
  map.set(key, wire);
}

/** Each input's last entering wire, keyed by `portKey`. */
export function wiresByInput(wires: readonly Wire[]): Map<string, Wire> {
  const map = new Map<string, Wire>();
  for (const wire of wires) putInputWire(map, wire);
  return map;
}

export function findBoundaryNodes(graph: Pick<Graph, "nodes">): BoundaryNodes {
  const found: BoundaryNodes = {};
  for (const node of graph.nodes) {
    if (node.type !== "task") continue;
    if (node.data.boundary === "input") found.inlet ??= node;
    else if (node.data.boundary === "output") found.outlet ??= node;
    if (found.inlet && found.outlet) break;
  }
  return found;
}

export function assertUniquePortIds(ports: PortLists): void {
  const { inputs, outputs } = ports;
  const count = inputs.length + outputs.length;
  const idAt = (index: number) => (index < inputs.length ? inputs[index].id : outputs[index - inputs.length].id);
  if (count > 16) {
    const ids = new Set<string>();
    for (let index = 0; index < count; index += 1) ids.add(idAt(index));
    if (ids.size !== count) throw new Error(duplicatePortIdsMessage);
    return;
  }
  // Short lists (the usual case) are compared pairwise, without a set per node.
  for (let left = 1; left < count; left += 1) {
    const id = idAt(left);
    for (let right = 0; right < left; right += 1) if (idAt(right) === id) throw new Error(duplicatePortIdsMessage);
  }
}

export function samePorts(a: readonly Port[], b: readonly Port[]): boolean {
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index += 1) {
    const left = a[index];
    const right = b[index];
    if (left.id !== right.id || left.name !== right.name || left.type !== right.type) return false;
  }
  return true;
}

function sameNamesAndTypes(a: readonly Port[], b: readonly Port[]): boolean {
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index += 1) {
    if (a[index].name !== b[index].name || a[index].type !== b[index].type) return false;
  }
  return true;
}

function fail(message: string): never {
  throw new Error(message);
}

function hasFixedPortShape(definition: NodeDefinition, type: PortType): boolean {
  const { inputs, outputs } = definition;
  return (
    inputs.length === 1 &&
    outputs.length === 1 &&
    inputs[0].name === "" &&
    outputs[0].name === "" &&
    inputs[0].type === type &&
    outputs[0].type === type
  );
}

/** The rules of one node definition (node file, template or task data), in their fixed order. */
export function validateDefinition<T extends NodeDefinition>(definition: T, check?: GraphCheck): T {
  let result = definition;
  const kind = definition.kind;
  if (kind === "comment" && definition.inputs.length === 0 && definition.outputs.length === 0) {
    result = { ...definition, inputs: [{ ...fixedPorts.comment.input }], outputs: [{ ...fixedPorts.comment.output }] };
  }
  if (result.commentSize !== undefined && kind !== "comment") fail(commentSizeMessage);
  if (result.inEqualsOut === true) {
    if (!supportsInEqualsOut(result as NodeDefinition & { boundary?: Boundary }) || !sameNamesAndTypes(result.inputs, result.outputs)) {
      fail(inEqualsOutMessage);
    }
  }
  if (kind === "dot") {
    const type = result.inputs[0]?.type;
    if (result.subgraph !== undefined || type === undefined || !hasFixedPortShape(result, type)) fail(dotPortsMessage);
  } else if (kind === "comment") {
    if (result.subgraph !== undefined || !hasFixedPortShape(result, "string")) {
      fail(translate(commentPortsMessage, translate("Comment 节点"), "string"));
    }
  }
  if ((result.image !== undefined || result.imageSize !== undefined) && kind !== "image") fail(imageSettingsMessage);
  if ((kind === "table") !== (result.table !== undefined)) fail(tableDataMessage);
  if (result.tableSize !== undefined && kind !== "table") fail(tableSizeMessage);
  assertUniquePortIds(result);
  if (result.originalPorts !== undefined) assertUniquePortIds(result.originalPorts);
  if (result.subgraph === undefined) return result;
  const inner = validateGraph(result.subgraph, true, check ?? { removedInputEdges: 0 });
  const { inlet, outlet } = findBoundaryNodes(inner);
  if (!inlet || !outlet || !samePorts(inlet.data.outputs, result.inputs) || !samePorts(outlet.data.inputs, result.outputs)) {
    fail(packedPortsMessage);
  }
  return { ...result, subgraph: inner };
}

/**
 * The rules of one canvas: unique ids, parents, template references,
 * interface nodes, every node's definition, then the wires. Returns the graph
 * with nodes in order, one wire per input (the last) and settled dot types.
 */
export function validateGraph<G extends Graph>(graph: G, inner: boolean, check: GraphCheck = { removedInputEdges: 0 }): G {
  const steps = graphValidation(graph, inner, check);
  steps.nodes(0, graph.nodes.length);
  return steps.finish();
}

/** `validateGraph` in steps: the nodes a range at a time, in order, then the rest. */
export interface GraphValidation<G extends Graph> {
  /** The rules of the nodes from `start` up to `end`. */
  nodes(start: number, end: number): void;
  /** The rules after the nodes, once every node is checked; the graph as `validateGraph` returns it. */
  finish(): G;
}

/** Starts `validateGraph`, with the ids checked; the caller runs its steps. */
export function graphValidation<G extends Graph>(graph: G, inner: boolean, check: GraphCheck): GraphValidation<G> {
  const nodes = graph.nodes;
  const byId = new Map<string, GraphNode>();
  for (const node of nodes) byId.set(node.id, node);
  if (byId.size !== nodes.length || !hasUniqueIds(graph.edges)) fail(duplicateIdsMessage);
  const validated = new Array<GraphNode>(nodes.length);
  let inlets = 0;
  let outlets = 0;
  const checkNodes = (start: number, end: number) => {
    for (let index = start; index < end; index += 1) {
      const node = nodes[index];
      if (node.parentId !== undefined && byId.get(node.parentId)?.type !== "frame") fail(missingGroupMessage);
      if (node.type === "frame") {
        validated[index] = node;
        continue;
      }
      const data = node.data;
      if (data.templateId !== undefined && check.embeddedTemplates && !check.embeddedTemplates.has(data.templateId)) {
        fail(describeNodeIssue(unknownTemplatePrefix, data.templateId, node));
      }
      if (data.boundary !== undefined) {
        if (data.boundary === "input") inlets += 1;
        else outlets += 1;
        const wrongSide = data.boundary === "input" ? data.inputs.length > 0 : data.outputs.length > 0;
        if (wrongSide || data.subgraph !== undefined || data.kind !== "io") fail(invalidInterfaceMessage);
      }
      const checked = validateDefinition(data, check);
      const next = checked === data ? node : { ...node, data: checked };
      validated[index] = next;
      byId.set(node.id, next);
    }
  };
  const finish = (): G => {
    if (inner ? inlets !== 1 || outlets !== 1 : inlets > 0 || outlets > 0) fail(interfaceCountMessage);
    const inputWires = new Map<string, Wire>();
    // The sources seen so far of each input that more than one wire enters; two
    // wires with the same `wireKey` always enter the same input.
    let sharedInputs: Map<string, Set<string>> | undefined;
    for (const wire of graph.edges) {
      const source = byId.get(wire.source);
      const target = byId.get(wire.target);
      if (
        source?.type !== "task" ||
        target?.type !== "task" ||
        wire.source === wire.target ||
        !source.data.outputs.some((port) => port.id === wire.sourceHandle) ||
        !target.data.inputs.some((port) => port.id === wire.targetHandle)
      ) {
        fail(invalidWireMessage);
      }
      const input = portKey(wire.target, wire.targetHandle);
      const earlier = inputWires.get(input);
      if (earlier) {
        sharedInputs ??= new Map();
        let sources = sharedInputs.get(input);
        if (!sources) sharedInputs.set(input, (sources = new Set([portKey(earlier.source, earlier.sourceHandle)])));
        const source = portKey(wire.source, wire.sourceHandle);
        if (sources.has(source)) fail(invalidWireMessage);
        sources.add(source);
        inputWires.delete(input);
      }
      inputWires.set(input, wire);
    }
    check.removedInputEdges += graph.edges.length - inputWires.size;
    const edges = inputWires.size === graph.edges.length ? graph.edges : [...inputWires.values()];
    return propagateDotTypes({ ...graph, nodes: orderNodes(validated), edges });
  };
  return { nodes: checkNodes, finish };
}

/**
 * All frames, each after its ancestors and otherwise in first-seen order,
 * then the task nodes in their order. Throws on a cycle of frames. Returns the
 * given list when it is already in this order.
 */
export function orderNodes<N extends GraphNode>(nodes: readonly N[]): N[] {
  if (isOrdered(nodes)) return nodes as N[];
  const frames = new Map<string, FrameNode & N>();
  const frameList: (FrameNode & N)[] = [];
  const tasks: N[] = [];
  for (const node of nodes) {
    if (node.type === "frame") {
      frameList.push(node as FrameNode & N);
      if (!frames.has(node.id)) frames.set(node.id, node as FrameNode & N);
    } else {
      tasks.push(node);
    }
  }
  const placed = new Set<string>();
  const ordered: N[] = [];
  const walk = new Set<string>();
  const chain: N[] = [];
  for (const frame of frameList) {
    if (placed.has(frame.id)) continue;
    walk.clear();
    chain.length = 0;
    let current: (FrameNode & N) | undefined = frame;
    while (current && !placed.has(current.id)) {
      if (walk.has(current.id)) fail(frameCycleMessage);
      walk.add(current.id);
      chain.push(current);
      current = current.parentId === undefined ? undefined : frames.get(current.parentId);
    }
    for (let index = chain.length - 1; index >= 0; index -= 1) {
      ordered.push(chain[index]);
      placed.add(chain[index].id);
    }
  }
  for (const task of tasks) ordered.push(task);
  if (ordered.length === nodes.length && ordered.every((node, index) => node === nodes[index])) return nodes as N[];
  return ordered;
}

/**
 * Whether the list is in the order `orderNodes` makes: frames before task
 * nodes, each frame after its parent frame, no frame id twice. Allocates only
 * a set of the frame ids, so the usual, ordered case stays cheap.
 */
function isOrdered(nodes: readonly GraphNode[]): boolean {
  const frameIds = new Set<string>();
  let tasks = false;
  for (const node of nodes) {
    if (node.type !== "frame") {
      tasks = true;
      continue;
    }
    if (tasks || frameIds.has(node.id)) return false;
    frameIds.add(node.id);
  }
  const seen = new Set<string>();
  for (const node of nodes) {
    if (node.type !== "frame") break;
    if (node.parentId !== undefined && frameIds.has(node.parentId) && !seen.has(node.parentId)) return false;
    seen.add(node.id);
  }
  return true;
}

/**
 * Every dot takes the type of the port that feeds it, through chains of dots;
 * the same graph when nothing changes.
 */
export function propagateDotTypes<G extends Graph>(graph: G): G {
  if (graph.edges.length === 0) return graph;
  const dots: TaskNode[] = [];
  for (const node of graph.nodes) if (isDot(node)) dots.push(node);
  if (dots.length === 0) return graph;
  const byId = new Map<string, GraphNode>();
  for (const node of graph.nodes) byId.set(node.id, node);
  const inputs = wiresByInput(graph.edges);
  const followers = new Map<string, TaskNode[]>();
  const queue: { dot: TaskNode; type: PortType | undefined }[] = [];
  for (const dot of dots) {
    const input = dot.data.inputs[0];
    const wire = input ? inputs.get(portKey(dot.id, input.id)) : undefined;
    const source = wire ? byId.get(wire.source) : undefined;
    if (source && isDot(source)) {
      const list = followers.get(source.id);
      if (list) list.push(dot);
      else followers.set(source.id, [dot]);
      continue;
    }
    const fed =
      source?.type === "task" && wire ? source.data.outputs.find((port) => port.id === wire.sourceHandle)?.type : undefined;
    queue.push({ dot, type: fed ?? dot.data.outputs[0]?.type });
  }
  for (let index = 0; index < queue.length; index += 1) {
    const { dot, type } = queue[index];
    for (const follower of followers.get(dot.id) ?? []) queue.push({ dot: follower, type });
  }
  const changed = new Map<string, TaskNode>();
  for (const { dot, type } of queue) {
    if (type === undefined) continue;
    const { inputs: ins, outputs: outs } = dot.data;
    if (ins.every((port) => port.type === type) && outs.every((port) => port.type === type)) continue;
    const retype = (port: Port): Port => (port.type === type ? port : { ...port, type });
    changed.set(dot.id, { ...dot, data: { ...dot.data, inputs: ins.map(retype), outputs: outs.map(retype) } });
  }
  if (changed.size === 0) return graph;
  return { ...graph, nodes: graph.nodes.map((node) => changed.get(node.id) ?? node) };
}
