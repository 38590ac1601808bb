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
  shownText,
  wireEnds,
  wiresByInput,
  type FrameNode,
  type GraphNode,
  type InheritedFrameState,
  type Port,
  type PortType,
  type TaskNode,
  type Wire,
} from "../document";
import { translate } from "../shell/i18n";
import type { CanvasNode, FrameCardData, FrameCardNode, TaskCardCallbacks, TaskCardNode } from "./cardData";
import type { WireEdgeData } from "./WireEdge";
import { cardFootprint, frameSocketPlaces } from "./cardSockets";
import { describeWire, wireMarkerId } from "./wireStyles";

/** How wide (flow units) the band around a wire is in which the pointer hovers, clicks and double-clicks it. */
export const wireInteractionWidth = 23;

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
  /** The functions of a task node's card (the canvas gives every card the same ones). */
  taskCallbacks: (id: string) => TaskCardCallbacks;
  frameCallbacks: (id: string) => Pick<FrameCardData, "toggleCollapsed" | "rename">;
}

export interface Display {
  nodes: CanvasNode[];
  edges: DisplayedWire[];
  legend: PortType[];
  byId: Map<string, GraphNode>;
  /** The wire into each input, worked out on the first call (a connection's check) for each wire list. */
  wiresByInput: () => Map<string, Wire>;
  /** Some node is shown (not hidden in a collapsed frame). */
  anyShown: boolean;
}

interface NodeEntry {
  source: GraphNode;
  /** What the shown node was made from besides the node itself. */
  opacity: number;
  hidden: boolean;
  unsaved: boolean;
  language: string;
  stats: FrameStats | undefined;
  shown: CanvasNode;
}

/** What a wire's display depends on besides the wire itself. */
interface WireInputs {
  sourceData: unknown;
  targetData: unknown;
  sourceFrame: string | undefined;
  targetFrame: string | undefined;
  cut: boolean;
  dotTarget: boolean;
  markerPrefix: string;
  language: string;
}

interface WireEntry extends WireInputs {
  source: Wire;
  shown: DisplayedWire;
  /** The output type the wire adds to the legend. */
  legend: PortType | undefined;
  proxyOutput: Port | undefined;
  proxyInput: Port | undefined;
}

/** The previous derivation's objects, by id; one per canvas instance. */
export interface DisplayCache {
  nodes: Map<string, NodeEntry>;
  wires: Map<string, WireEntry>;
  proxies: Map<string, { inputs: Port[]; outputs: Port[] }>;
  /** The last list of displayed wires, handed out again while every wire in it is unchanged. */
  edges: DisplayedWire[];
  /** The wire list the input-wire map was built from, and the map once asked for. */
  inputWires: { edges: readonly Wire[]; map: Map<string, Wire> | undefined; get: () => Map<string, Wire> } | undefined;
  /** The node list the inherited frame states were last checked against, and the states. */
  inherited: { nodes: readonly GraphNode[]; map: Map<string, InheritedFrameState> } | undefined;
  /** The last legend, handed out again while its types stay the same. */
  legend: PortType[];
  /** What the last wire pass read: while all of it stands, every wire's entry does. */
  wirePass: WirePass | undefined;
  /** The member statistics of every frame with members, from the last derivation. */
  stats: Map<string, FrameStats>;
  /** The last derivation's input and result. */
  last: { input: DisplayInput; display: Display } | undefined;
}

interface WirePass {
  edges: readonly Wire[];
  byId: ReadonlyMap<string, GraphNode>;
  inherited: Map<string, InheritedFrameState>;
  cutNodes: ReadonlySet<string> | undefined;
  dotTarget: string | undefined;
  markerPrefix: string;
  language: string;
}

export function createDisplayCache(): DisplayCache {
  return {
    nodes: new Map(),
    wires: new Map(),
    proxies: new Map(),
    edges: [],
    inputWires: undefined,
    inherited: undefined,
    legend: [],
    wirePass: undefined,
    stats: new Map(),
    last: undefined,
  };
}

/**
 * Whether the wire pass would find what it found last time: the same wire
 * list and the same inputs, and every node with the data it had (a drag moves
 * nodes without touching their data), so no wire needs to be looked at.
 */
function sameWirePass(last: WirePass | undefined, next: WirePass): boolean {
  if (
    !last ||
    last.edges !== next.edges ||
    last.inherited !== next.inherited ||
    last.cutNodes !== next.cutNodes ||
    last.dotTarget !== next.dotTarget ||
    last.markerPrefix !== next.markerPrefix ||
    last.language !== next.language ||
    last.byId.size !== next.byId.size
  )
    return false;
  for (const [id, node] of next.byId) if (last.byId.get(id)?.data !== node.data) return false;
  return true;
}

const sameStats = (a: FrameStats | undefined, b: FrameStats | undefined): boolean =>
  a === b ||
  (a !== undefined &&
    b !== undefined &&
    a.memberCount === b.memberCount &&
    a.hasGroups === b.hasGroups &&
    a.minWidth === b.minWidth &&
    a.minHeight === b.minHeight);

interface FrameStats {
  memberCount: number;
  hasGroups: boolean;
  minWidth: number;
  minHeight: number;
}

/** One style object per port type, shared by every wire from an output of that type. */
const strokeStyles = new Map<PortType, { stroke: string }>();
function strokeStyle(type: PortType): { stroke: string } {
  let style = strokeStyles.get(type);
  if (!style) {
    style = Object.freeze({ stroke: portTypeColors[type] });
    strokeStyles.set(type, style);
  }
  return style;
}

const noProxies: { inputs: Port[]; outputs: Port[] } = { inputs: [], outputs: [] };

const samePorts = (a: readonly Port[], b: readonly Port[]): boolean =>
  a.length === b.length && a.every((port, index) => port.id === b[index].id && port.name === b[index].name && port.type === b[index].type);

/** Entries whose id is no longer among the given ids are removed. */
function dropMissing(entries: Map<string, unknown>, ids: { has: (id: string) => boolean }): void {
  for (const id of entries.keys()) if (!ids.has(id)) entries.delete(id);
}

/**
 * The inherited opacity and collapsed ancestor of every node; the previous
 * map while every node keeps its place, parent and data (a drag changes
 * positions only).
 */
function inheritedStates(nodes: readonly GraphNode[], cache: DisplayCache): Map<string, InheritedFrameState> {
  const previous = cache.inherited;
  if (previous && previous.nodes.length === nodes.length) {
    let same = true;
    for (let index = 0; index < nodes.length && same; index += 1) {
      const before = previous.nodes[index];
      const node = nodes[index];
      same = before === node || (before.id === node.id && before.parentId === node.parentId && before.data === node.data);
    }
    if (same) {
      previous.nodes = nodes;
      return previous.map;
    }
  }
  const map = inheritedFrameState(nodes);
  cache.inherited = { nodes, map };
  return map;
}

export function deriveDisplay(input: DisplayInput, cache: DisplayCache): Display {
  const display = deriveMoves(input, cache) ?? deriveAll(input, cache);
  cache.last = { input, display };
  return display;
}

/**
 * A step that moved or resized nodes and changed nothing else (a drag step):
 * the same nodes in the same order with the same data, and the same wires and
 * other inputs. Only the changed nodes and the frames holding them are looked
 * at; every other entry, every wire, the proxies and the legend stand. Undefined
 * when the step changed more than that.
 */
function deriveMoves(input: DisplayInput, cache: DisplayCache): Display | undefined {
  const last = cache.last;
  const { nodes } = input;
  if (
    !last ||
    !cache.inherited ||
    last.input.nodes.length !== nodes.length ||
    last.input.edges !== input.edges ||
    last.input.cutNodes !== input.cutNodes ||
    last.input.unsavedTemplates !== input.unsavedTemplates ||
    last.input.dotTarget !== input.dotTarget ||
    last.input.markerPrefix !== input.markerPrefix ||
    last.input.language !== input.language
  )
    return undefined;
  const before = last.input.nodes;
  const changed: number[] = [];
  const frames = new Set<string>();
  for (let index = 0; index < nodes.length; index += 1) {
    const node = nodes[index];
    const was = before[index];
    if (node === was) continue;
    if (node.id !== was.id || node.type !== was.type || node.parentId !== was.parentId || node.data !== was.data) return undefined;
    changed.push(index);
    if (node.parentId !== undefined) frames.add(node.parentId);
  }
  if (changed.length === 0) return last.display;
  // The node map is brought up to date in place (copying it costs more than the
  // rest of a step); only positions and sizes in it change.
  const byId = last.display.byId;
  for (const index of changed) byId.set(nodes[index].id, nodes[index]);
  // Nothing a node's frame states or a wire depends on changed.
  cache.inherited.nodes = nodes;
  const stats = cache.stats;
  if (frames.size > 0) {
    const renewed = memberStats(nodes, frames);
    for (const id of frames) {
      const entry = renewed.get(id);
      if (entry) stats.set(id, entry);
      else stats.delete(id);
    }
    // A holding frame that itself changed is listed already.
    for (let index = 0; index < nodes.length; index += 1) if (nodes[index] === before[index] && frames.has(nodes[index].id)) changed.push(index);
  }
  const pass: NodePass = {
    input,
    inherited: cache.inherited.map,
    stats,
    proxies: cache.proxies,
    nodePrefix: translate("节点："),
    framePrefix: translate("分组："),
  };
  const shownNodes = last.display.nodes.slice();
  for (const index of changed) {
    const node = nodes[index];
    const entry = nodeEntry(node, cache.nodes.get(node.id), pass);
    cache.nodes.set(node.id, entry);
    shownNodes[index] = entry.shown;
  }
  return { ...last.display, nodes: shownNodes, byId };
}

function deriveAll(input: DisplayInput, cache: DisplayCache): Display {
  const { nodes, edges } = input;
  const byId = new Map<string, GraphNode>();
  for (let index = 0; index < nodes.length; index += 1) byId.set(nodes[index].id, nodes[index]);
  // The input-wire map depends on the wire list alone; only a connection's check needs it.
  if (cache.inputWires?.edges !== edges) {
    const entry: NonNullable<DisplayCache["inputWires"]> = { edges, map: undefined, get: () => (entry.map ??= wiresByInput(edges)) };
    cache.inputWires = entry;
  }
  const inputWires = cache.inputWires.get;
  const inherited = inheritedStates(nodes, cache);

  const stats = memberStats(nodes);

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
  // Entries are replaced in place; ids no longer drawn are dropped at the end.
  const nextWires = cache.wires;
  const wirePrefix = translate("连线：");
  const addWire = (entry: WireEntry): void => {
    nextWires.set(entry.source.id, entry);
    if (entry.legend !== undefined) legendTypes.add(entry.legend);
    if (entry.proxyOutput) proxiesOf(entry.sourceFrame!).outputs.push(entry.proxyOutput);
    if (entry.proxyInput) proxiesOf(entry.targetFrame!).inputs.push(entry.proxyInput);
    if (sameEdges && cache.edges[shownEdges.length] !== entry.shown) sameEdges = false;
    shownEdges.push(entry.shown);
  };
  const markers = new Map<PortType, string>();
  const markerOf = (type: PortType): string => {
    let marker = markers.get(type);
    if (marker === undefined) {
      marker = wireMarkerId(input.markerPrefix, type);
      markers.set(type, marker);
    }
    return marker;
  };

  const wirePass: WirePass = {
    edges,
    byId,
    inherited,
    cutNodes: input.cutNodes,
    dotTarget: input.dotTarget,
    markerPrefix: input.markerPrefix,
    language: input.language,
  };
  const wiresStand = sameWirePass(cache.wirePass, wirePass);
  cache.wirePass = wirePass;
  for (const wire of wiresStand ? [] : edges) {
    const sourceNode = byId.get(wire.source);
    const targetNode = byId.get(wire.target);
    const sourceData = sourceNode?.data;
    const targetData = targetNode?.data;
    const sourceFrame = inherited.get(wire.source)?.collapsedAncestor;
    const targetFrame = inherited.get(wire.target)?.collapsedAncestor;
    const cut = input.cutNodes !== undefined && (input.cutNodes.has(wire.source) || input.cutNodes.has(wire.target));
    const dotTargeted = input.dotTarget === wire.id;
    // Nothing the wire is drawn from changed (a drag moves nodes, not their data): the last entry stands.
    const previous = cache.wires.get(wire.id);
    if (
      previous &&
      previous.source === wire &&
      previous.sourceData === sourceData &&
      previous.targetData === targetData &&
      previous.sourceFrame === sourceFrame &&
      previous.targetFrame === targetFrame &&
      previous.cut === cut &&
      previous.dotTarget === dotTargeted &&
      previous.markerPrefix === input.markerPrefix &&
      previous.language === input.language
    ) {
      addWire(previous);
      continue;
    }
    // The entry is made once; its legend, proxies and shown object are filled in below.
    const entry: WireEntry = {
      source: wire,
      sourceData,
      targetData,
      sourceFrame,
      targetFrame,
      cut,
      dotTarget: dotTargeted,
      markerPrefix: input.markerPrefix,
      language: input.language,
      shown: undefined as unknown as DisplayedWire,
      legend: undefined,
      proxyOutput: undefined,
      proxyInput: undefined,
    };
    // The previous shown object of the same wire, reused when the new one would hold the same.
    const before = previous && previous.source === wire ? previous.shown : undefined;
    const ends = wireEnds(sourceNode, targetNode, wire);
    if (ends) entry.legend = ends.matches ? ends.output.type : undefined;
    if (!ends || (sourceFrame !== undefined && sourceFrame === targetFrame)) {
      entry.shown = before?.hidden === true ? before : { ...wire, hidden: true };
      addWire(entry);
      continue;
    }
    let source = wire.source;
    let sourceHandle = wire.sourceHandle;
    if (sourceFrame !== undefined) {
      source = sourceFrame;
      sourceHandle = `outputs-${wire.id}`;
      entry.proxyOutput = { id: sourceHandle, name: ends.output.name, type: ends.output.type };
    }
    let target = wire.target;
    let targetHandle = wire.targetHandle;
    if (targetFrame !== undefined) {
      target = targetFrame;
      targetHandle = `inputs-${wire.id}`;
      entry.proxyInput = { id: targetHandle, name: ends.input.name, type: ends.input.type };
    }
    let className = ends.matches ? "wire-same" : "wire-different";
    if (dotTargeted) className += " wire-dot-target";
    if (cut) className += " wire-cut";
    const dotSource = sourceFrame === undefined && isDot(ends.source);
    const dotTarget = targetFrame === undefined && isDot(ends.target);
    const style = strokeStyle(ends.output.type);
    const marker = markerOf(ends.output.type);
    const ariaLabel = wirePrefix + describeWire(ends, wire.arrow);
    const shownBefore = before?.hidden === true ? undefined : (before as Edge<WireEdgeData> | undefined);
    entry.shown =
      shownBefore &&
      shownBefore.source === source &&
      shownBefore.sourceHandle === sourceHandle &&
      shownBefore.target === target &&
      shownBefore.targetHandle === targetHandle &&
      shownBefore.className === className &&
      shownBefore.style?.stroke === style.stroke &&
      shownBefore.data?.marker === marker &&
      shownBefore.data.dotSource === dotSource &&
      shownBefore.data.dotTarget === dotTarget &&
      shownBefore.ariaLabel === ariaLabel
        ? shownBefore
        : {
            ...wire,
            source,
            sourceHandle,
            target,
            targetHandle,
            type: "wire",
            data: { arrow: wire.arrow, marker, dotSource, dotTarget },
            zIndex: 1,
            interactionWidth: wireInteractionWidth,
            style,
            className,
            ariaLabel,
          };
    addWire(entry);
  }

  // Proxy lists keep their identity while their content stays the same.
  const nextProxies = wiresStand ? cache.proxies : new Map<string, { inputs: Port[]; outputs: Port[] }>();
  for (const [frameId, lists] of wiresStand ? [] : proxyLists) {
    const previous = cache.proxies.get(frameId);
    nextProxies.set(frameId, {
      inputs: previous && samePorts(previous.inputs, lists.inputs) ? previous.inputs : lists.inputs,
      outputs: previous && samePorts(previous.outputs, lists.outputs) ? previous.outputs : lists.outputs,
    });
  }

  const shownNodes: CanvasNode[] = [];
  const pass: NodePass = { input, inherited, stats, proxies: nextProxies, nodePrefix: translate("节点："), framePrefix: translate("分组：") };
  const nextNodes = cache.nodes;
  let anyShown = false;
  for (let index = 0; index < nodes.length; index += 1) {
    const node = nodes[index];
    const entry = nodeEntry(node, cache.nodes.get(node.id), pass);
    if (!entry.hidden) anyShown = true;
    nextNodes.set(node.id, entry);
    shownNodes.push(entry.shown);
  }

  if (wiresStand || sameEdges) shownEdges = cache.edges;
  if (nextNodes.size !== nodes.length) dropMissing(nextNodes, byId);
  if (nextWires.size !== edges.length) dropMissing(nextWires, new Set(edges.map((wire) => wire.id)));
  cache.proxies = nextProxies;
  cache.stats = stats;
  cache.edges = shownEdges;
  if (!wiresStand) {
    const legend = portTypes.filter((type) => legendTypes.has(type));
    if (legend.length !== cache.legend.length || legend.some((type, index) => type !== cache.legend[index])) cache.legend = legend;
  }
  return {
    nodes: shownNodes,
    edges: shownEdges,
    legend: cache.legend,
    byId,
    wiresByInput: inputWires,
    anyShown,
  };
}

/** What a node's display entry is made from besides the node and its previous entry. */
interface NodePass {
  input: DisplayInput;
  inherited: Map<string, InheritedFrameState>;
  stats: Map<string, FrameStats>;
  proxies: Map<string, { inputs: Port[]; outputs: Port[] }>;
  nodePrefix: string;
  framePrefix: string;
}

/** The node's display entry: the previous one while everything it was made from stands. */
function nodeEntry(node: GraphNode, previous: NodeEntry | undefined, pass: NodePass): NodeEntry {
  const state = pass.inherited.get(node.id);
  const hidden = state?.collapsedAncestor !== undefined;
  const cut = pass.input.cutNodes?.has(node.id) === true;
  const opacity = (state?.opacity ?? 1) * (cut ? 0.5 : 1);
  const same = previous !== undefined && previous.source === node && previous.opacity === opacity && previous.hidden === hidden && previous.language === pass.input.language;
  if (node.type === "task") {
    const unsaved = node.data.templateId !== undefined && pass.input.unsavedTemplates.has(node.data.templateId);
    return same && previous.unsaved === unsaved
      ? previous
      : {
          source: node,
          opacity,
          hidden,
          unsaved,
          language: pass.input.language,
          stats: undefined,
          shown: displayTask(node, opacity, hidden, unsaved, pass.nodePrefix, pass.input.taskCallbacks(node.id), keptData(previous, node, unsaved, pass.input.language)),
        };
  }
  const frameStats = pass.stats.get(node.id) ?? { memberCount: 0, hasGroups: false, minWidth: frameMinWidth, minHeight: frameMinHeight };
  const { inputs: proxyInputs, outputs: proxyOutputs } = pass.proxies.get(node.id) ?? noProxies;
  const before = previous?.shown as FrameCardNode | undefined;
  // The view data stays while the frame's data, preview, statistics, proxy lists and language do (a drag moves it).
  const sameData =
    previous !== undefined &&
    before !== undefined &&
    previous.source.data === node.data &&
    (previous.source as FrameNode).preview === node.preview &&
    previous.language === pass.input.language &&
    sameStats(previous.stats, frameStats) &&
    before.data.proxyInputs === proxyInputs &&
    before.data.proxyOutputs === proxyOutputs;
  // A frame whose member statistics or proxy lists changed is made anew.
  if (same && sameData) return previous;
  return {
    source: node,
    opacity,
    hidden,
    unsaved: false,
    language: pass.input.language,
    stats: frameStats,
    shown: displayFrame(
      node,
      opacity,
      hidden,
      frameStats,
      proxyInputs,
      proxyOutputs,
      pass.framePrefix,
      pass.input.frameCallbacks(node.id),
      sameData ? before?.data : undefined,
    ),
  };
}

/** The member statistics of the frames that have members; of the given frames only when given. */
function memberStats(nodes: readonly GraphNode[], only?: ReadonlySet<string>): Map<string, FrameStats> {
  const stats = new Map<string, FrameStats>();
  for (let index = 0; index < nodes.length; index += 1) {
    const node = nodes[index];
    const parentId = node.parentId;
    if (parentId === undefined || (only !== undefined && !only.has(parentId))) continue;
    let entry = stats.get(parentId);
    if (!entry) {
      entry = { memberCount: 0, hasGroups: false, minWidth: frameMinWidth, minHeight: frameMinHeight };
      stats.set(parentId, entry);
    }
    const size = nodeSize(node);
    entry.memberCount += 1;
    if (node.type === "frame") entry.hasGroups = true;
    entry.minWidth = Math.max(entry.minWidth, node.position.x + size.width + framePaddingX);
    entry.minHeight = Math.max(entry.minHeight, node.position.y + size.height + framePaddingBottom);
  }
  return stats;
}

/**
 * The view data of the node's previous display when the new one would hold the
 * same (a moved node keeps its data), so its card is not drawn again.
 */
function keptData(previous: NodeEntry | undefined, node: TaskNode, unsaved: boolean, language: string): TaskCardNode["data"] | undefined {
  if (!previous || previous.source.type !== "task" || previous.source.data !== node.data) return undefined;
  if (previous.unsaved !== unsaved || previous.language !== language) return undefined;
  return (previous.shown as TaskCardNode).data;
}

function displayTask(
  node: TaskNode,
  opacity: number,
  hidden: boolean,
  unsavedTemplate: boolean,
  labelPrefix: string,
  callbacks: TaskCardCallbacks,
  kept: TaskCardNode["data"] | undefined,
): TaskCardNode {
  const kind = node.data.kind;
  const style = (node as { style?: Record<string, unknown> }).style;
  const ariaLabel = labelPrefix + shownText(nodeTitle(node.data));
  const data = kept ?? { ...node.data, ...callbacks, unsavedTemplate, nodeId: node.id };
  // Where the card's size and sockets follow from its data, React Flow knows
  // them before (and without) laying the card out.
  const footprint = cardFootprint(node);
  if (footprint) {
    const sized = kind === "comment" || kind === "image" || kind === "table" || kind === "dot";
    return {
      ...node,
      width: sized ? footprint.size.width : nodeWidth,
      height: sized ? footprint.size.height : undefined,
      style: style ? { ...style, opacity } : opacityStyle(opacity),
      hidden,
      zIndex: 2,
      dragHandle: kind === "dot" ? ".dot-card" : ".task-card",
      ariaLabel,
      data,
      measured: footprint.size,
      handles: footprint.handles,
    } as TaskCardNode;
  }
  const shown = {
    ...node,
    width: nodeWidth,
    style: style ? { ...style, opacity } : opacityStyle(opacity),
    hidden,
    zIndex: 2,
    dragHandle: kind === "dot" ? ".dot-card" : ".task-card",
    ariaLabel,
    data,
  } as TaskCardNode;
  if (kind === "comment" || kind === "image" || kind === "table" || kind === "dot") {
    const size = nodeSize(node);
    shown.width = size.width;
    shown.height = size.height;
  }
  return shown;
}

/** One style object per opacity, shared by the cards without a style of their own. */
const opacityStyles = new Map<number, { opacity: number }>();
function opacityStyle(opacity: number): { opacity: number } {
  let style = opacityStyles.get(opacity);
  if (!style) {
    style = Object.freeze({ opacity });
    // Opacities come from a few settings and their products; the map stays small.
    if (opacityStyles.size > 256) opacityStyles.clear();
    opacityStyles.set(opacity, style);
  }
  return style;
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
  kept: FrameCardNode["data"] | undefined,
): FrameCardNode {
  const size = nodeSize(node);
  const style = (node as { style?: Record<string, unknown> }).style;
  return {
    ...node,
    width: size.width,
    height: size.height,
    measured: { ...size },
    handles: frameSocketPlaces(node.data.collapsed === true, size, proxyInputs, proxyOutputs),
    style: { ...style, opacity },
    hidden,
    zIndex: -1,
    dragHandle: ".frame-heading",
    ariaLabel: labelPrefix + shownText(frameTitle(node.data)),
    data: kept ?? {
      ...node.data,
      ...stats,
      proxyInputs,
      proxyOutputs,
      preview: node.data.collapsed ? undefined : node.preview,
      ...callbacks,
    },
  } as FrameCardNode;
}
