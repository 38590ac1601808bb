// What React Flow receives for a graph: displayed nodes and wires with the
// members of collapsed frames hidden, wires rerouted to proxy sockets,
// inherited opacity, z-order, sizes and the data of the node views. Objects
// whose inputs did not change are reused from the previous derivation, so
// React Flow and the memoised views skip them.
import type { Edge } from "@xyflow/react";
import {
  frameTitle,
  inheritedFrameState,
  isDot,
  nodeSize,
  nodeTitle,
  nodeWidth,
  portTypeColors,
  portTypes,
  resolveWire,
  wiresByInput,
  type FrameNode,
  type GraphNode,
  type Port,
  type PortType,
  type TaskNode,
  type Wire,
} from "../document";
import { translate } from "../shell/i18n";
import type { CanvasNode, FrameCardData, FrameCardNode, TaskCardData, TaskCardNode } from "./cardData";
import type { WireEdgeData } from "./WireEdge";
import { describeWire, wireMarkerId } from "./wireStyles";

export const frameMinWidth = 200;
export const frameMinHeight = 76;
const framePaddingX = 24;
const framePaddingBottom = 24;

export type DisplayedWire = Edge<WireEdgeData> | (Wire & { hidden: true });

export interface DisplayInput {
  nodes: readonly GraphNode[];
  edges: readonly Wire[];
  cutNodes: ReadonlySet<string> | undefined;
  unsavedTemplates: ReadonlySet<string>;
  dotTarget: string | undefined;
  markerPrefix: string;
  language: string;
  taskCallbacks: (id: string) => Omit<TaskCardData, "unsavedTemplate">;
  frameCallbacks: (id: string) => Pick<FrameCardData, "toggleCollapsed" | "rename">;
}

export interface Display {
  nodes: CanvasNode[];
  edges: DisplayedWire[];
  legend: PortType[];
  byId: Map<string, GraphNode>;
  wiresByInput: Map<string, Wire>;
  /** Some node is shown (not hidden in a collapsed frame). */
  anyShown: boolean;
}

interface NodeEntry {
  source: GraphNode;
  key: string;
  shown: CanvasNode;
}

interface WireEntry {
  source: Wire;
  key: string;
  shown: DisplayedWire;
}

/** The previous derivation's objects, by id; one per canvas instance. */
export interface DisplayCache {
  nodes: Map<string, NodeEntry>;
  wires: Map<string, WireEntry>;
  proxies: Map<string, { inputs: Port[]; outputs: Port[] }>;
  /** The last list of displayed wires, handed out again while every wire in it is unchanged. */
  edges: DisplayedWire[];
}

export function createDisplayCache(): DisplayCache {
  return { nodes: new Map(), wires: new Map(), proxies: new Map(), edges: [] };
}

interface FrameStats {
  memberCount: number;
  hasGroups: boolean;
  minWidth: number;
  minHeight: number;
}

const noProxies: { inputs: Port[]; outputs: Port[] } = { inputs: [], outputs: [] };

const samePorts = (a: readonly Port[], b: readonly Port[]): boolean =>
  a.length === b.length && a.every((port, index) => port.id === b[index].id && port.name === b[index].name && port.type === b[index].type);

export function deriveDisplay(input: DisplayInput, cache: DisplayCache): Display {
  const { nodes, edges } = input;
  const byId = new Map<string, GraphNode>();
  for (const node of nodes) byId.set(node.id, node);
  const inputWires = wiresByInput(edges);
  const inherited = inheritedFrameState(nodes);

  const stats = new Map<string, FrameStats>();
  for (const node of nodes) {
    if (node.parentId === undefined) continue;
    let entry = stats.get(node.parentId);
    if (!entry) {
      entry = { memberCount: 0, hasGroups: false, minWidth: frameMinWidth, minHeight: frameMinHeight };
      stats.set(node.parentId, entry);
    }
    const size = nodeSize(node);
    entry.memberCount += 1;
    if (node.type === "frame") entry.hasGroups = true;
    entry.minWidth = Math.max(entry.minWidth, node.position.x + size.width + framePaddingX);
    entry.minHeight = Math.max(entry.minHeight, node.position.y + size.height + framePaddingBottom);
  }

  const legendTypes = new Set<PortType>();
  const proxyLists = new Map<string, { inputs: Port[]; outputs: Port[] }>();
  const proxiesOf = (frameId: string) => {
    let lists = proxyLists.get(frameId);
    if (!lists) {
      lists = { inputs: [], outputs: [] };
      proxyLists.set(frameId, lists);
    }
    return lists;
  };
  let shownEdges: DisplayedWire[] = [];
  let sameEdges = cache.edges.length === edges.length;
  const nextWires = new Map<string, WireEntry>();
  const wirePrefix = translate("连线：");
  const reuseWire = (wire: Wire, key: string, make: () => DisplayedWire): void => {
    const previous = cache.wires.get(wire.id);
    const shown = previous && previous.source === wire && previous.key === key ? previous.shown : make();
    nextWires.set(wire.id, { source: wire, key, shown });
    if (sameEdges && cache.edges[shownEdges.length] !== shown) sameEdges = false;
    shownEdges.push(shown);
  };

  for (const wire of edges) {
    const ends = resolveWire(byId, wire);
    if (!ends) {
      reuseWire(wire, "hidden", () => ({ ...wire, hidden: true }));
      continue;
    }
    if (ends.matches) legendTypes.add(ends.output.type);
    const sourceFrame = inherited.get(wire.source)?.collapsedAncestor;
    const targetFrame = inherited.get(wire.target)?.collapsedAncestor;
    if (sourceFrame !== undefined && sourceFrame === targetFrame) {
      reuseWire(wire, "hidden", () => ({ ...wire, hidden: true }));
      continue;
    }
    let source = wire.source;
    let sourceHandle = wire.sourceHandle;
    if (sourceFrame !== undefined) {
      source = sourceFrame;
      sourceHandle = `outputs-${wire.id}`;
      proxiesOf(sourceFrame).outputs.push({ id: sourceHandle, name: ends.output.name, type: ends.output.type });
    }
    let target = wire.target;
    let targetHandle = wire.targetHandle;
    if (targetFrame !== undefined) {
      target = targetFrame;
      targetHandle = `inputs-${wire.id}`;
      proxiesOf(targetFrame).inputs.push({ id: targetHandle, name: ends.input.name, type: ends.input.type });
    }
    const cut = input.cutNodes !== undefined && (input.cutNodes.has(wire.source) || input.cutNodes.has(wire.target));
    let className = ends.matches ? "wire-same" : "wire-different";
    if (input.dotTarget === wire.id) className += " wire-dot-target";
    if (cut) className += " wire-cut";
    const dotSource = sourceFrame === undefined && isDot(ends.source);
    const dotTarget = targetFrame === undefined && isDot(ends.target);
    const stroke = portTypeColors[ends.output.type];
    const marker = wireMarkerId(input.markerPrefix, ends.output.type);
    const ariaLabel = wirePrefix + describeWire(ends, wire.arrow);
    const key = [source, sourceHandle, target, targetHandle, className, stroke, marker, dotSource, dotTarget, ariaLabel].join("\u0000");
    reuseWire(wire, key, () => ({
      ...wire,
      source,
      sourceHandle,
      target,
      targetHandle,
      type: "wire",
      data: { arrow: wire.arrow, marker, dotSource, dotTarget },
      zIndex: 1,
      interactionWidth: 23,
      style: { stroke },
      className,
      ariaLabel,
    }));
  }

  // Proxy lists keep their identity while their content stays the same.
  const nextProxies = new Map<string, { inputs: Port[]; outputs: Port[] }>();
  for (const [frameId, lists] of proxyLists) {
    const previous = cache.proxies.get(frameId);
    nextProxies.set(frameId, {
      inputs: previous && samePorts(previous.inputs, lists.inputs) ? previous.inputs : lists.inputs,
      outputs: previous && samePorts(previous.outputs, lists.outputs) ? previous.outputs : lists.outputs,
    });
  }

  const shownNodes: CanvasNode[] = [];
  const nodePrefix = translate("节点：");
  const framePrefix = translate("分组：");
  const nextNodes = new Map<string, NodeEntry>();
  let anyShown = false;
  for (const node of nodes) {
    const state = inherited.get(node.id);
    const hidden = state?.collapsedAncestor !== undefined;
    if (!hidden) anyShown = true;
    const cut = input.cutNodes?.has(node.id) === true;
    const opacity = (state?.opacity ?? 1) * (cut ? 0.5 : 1);
    let key: string;
    let make: () => CanvasNode;
    if (node.type === "task") {
      const unsaved = node.data.templateId !== undefined && input.unsavedTemplates.has(node.data.templateId);
      key = `${opacity}|${hidden}|${unsaved}|${input.language}`;
      make = () => displayTask(node, opacity, hidden, unsaved, nodePrefix, input.taskCallbacks(node.id));
    } else {
      const frameStats = stats.get(node.id) ?? { memberCount: 0, hasGroups: false, minWidth: frameMinWidth, minHeight: frameMinHeight };
      const { inputs: proxyInputs, outputs: proxyOutputs } = nextProxies.get(node.id) ?? noProxies;
      const before = cache.nodes.get(node.id)?.shown as FrameCardNode | undefined;
      const sameProxies = before === undefined || (before.data.proxyInputs === proxyInputs && before.data.proxyOutputs === proxyOutputs);
      key = [
        opacity,
        hidden,
        input.language,
        frameStats.memberCount,
        frameStats.hasGroups,
        frameStats.minWidth,
        frameStats.minHeight,
      ].join("|");
      // A frame whose proxy lists changed is never reused.
      if (!sameProxies) key = "\u0000";
      make = () => displayFrame(node, opacity, hidden, frameStats, proxyInputs, proxyOutputs, framePrefix, input.frameCallbacks(node.id));
    }
    const previous = cache.nodes.get(node.id);
    const shown = previous && previous.source === node && previous.key === key && key !== "\u0000" ? previous.shown : make();
    nextNodes.set(node.id, { source: node, key, shown });
    shownNodes.push(shown);
  }

  if (sameEdges) shownEdges = cache.edges;
  cache.nodes = nextNodes;
  cache.wires = nextWires;
  cache.proxies = nextProxies;
  cache.edges = shownEdges;
  return {
    nodes: shownNodes,
    edges: shownEdges,
    legend: portTypes.filter((type) => legendTypes.has(type)),
    byId,
    wiresByInput: inputWires,
    anyShown,
  };
}

function displayTask(
  node: TaskNode,
  opacity: number,
  hidden: boolean,
  unsavedTemplate: boolean,
  labelPrefix: string,
  callbacks: Omit<TaskCardData, "unsavedTemplate">,
): TaskCardNode {
  const kind = node.data.kind;
  const sized = kind === "comment" || kind === "image" || kind === "table" || kind === "dot";
  const size = sized ? nodeSize(node) : undefined;
  const style = (node as { style?: Record<string, unknown> }).style;
  return {
    ...node,
    ...(size ? { width: size.width, height: size.height } : { width: nodeWidth }),
    style: { ...style, opacity },
    hidden,
    zIndex: 2,
    dragHandle: kind === "dot" ? ".dot-card" : ".task-card",
    ariaLabel: labelPrefix + nodeTitle(node.data),
    data: { ...node.data, ...callbacks, unsavedTemplate },
  } as TaskCardNode;
}

function displayFrame(
  node: FrameNode,
  opacity: number,
  hidden: boolean,
  stats: FrameStats,
  proxyInputs: Port[],
  proxyOutputs: Port[],
  labelPrefix: string,
  callbacks: Pick<FrameCardData, "toggleCollapsed" | "rename">,
): FrameCardNode {
  const size = nodeSize(node);
  const style = (node as { style?: Record<string, unknown> }).style;
  return {
    ...node,
    width: size.width,
    height: size.height,
    style: { ...style, opacity },
    hidden,
    zIndex: -1,
    dragHandle: ".frame-heading",
    ariaLabel: labelPrefix + frameTitle(node.data),
    data: {
      ...node.data,
      ...stats,
      proxyInputs,
      proxyOutputs,
      preview: node.data.collapsed ? undefined : node.preview,
      ...callbacks,
    },
  } as FrameCardNode;
}
