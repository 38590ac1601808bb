// The one place that reads and writes React Flow's internal store: the
// transform, the pane's size, the root element, the node lookup (and nodes
// moved in it while a drag holds its steps), the selection box around
// several nodes, the marquee's start and the nodes it takes, the pending
// click connection, and React Flow's selection changes reaching the wires it
// does not hold.
import type { ReactFlowState } from "@xyflow/react";
import { getNodesInside, updateConnectionLookup, type EdgeBase, type HandleConnection } from "@xyflow/system";
import type { SnapLookupNode } from "./snapRecord";

export interface FlowStore {
  getState: () => ReactFlowState;
  setState: (partial: Partial<ReactFlowState>) => void;
  subscribe: (listener: () => void) => () => void;
}

export interface FlowTransform {
  x: number;
  y: number;
  zoom: number;
}

export function flowTransform(store: FlowStore): FlowTransform {
  const [x, y, zoom] = store.getState().transform;
  return { x, y, zoom };
}

export function flowZoom(store: FlowStore): number {
  return store.getState().transform[2];
}

/** React Flow's root element, while the flow is mounted. */
export function flowRoot(store: FlowStore): HTMLElement | undefined {
  return store.getState().domNode ?? undefined;
}

/** The pane's view: its transform (x, y, zoom; a new array whenever it changes) and its size in pixels. */
export function flowView(store: FlowStore): { transform: readonly [number, number, number]; width: number; height: number } {
  const { transform, width, height } = store.getState();
  return { transform, width, height };
}

/** The node list React Flow took last. */
export function flowNodes(store: FlowStore): ReactFlowState["nodes"] {
  return store.getState().nodes;
}

export function nodeLookup(store: FlowStore): ReadonlyMap<string, SnapLookupNode> {
  return store.getState().nodeLookup as unknown as ReadonlyMap<string, SnapLookupNode>;
}

/** A point in flow coordinates converted to client pixels through the current transform. */
export function flowToClient(store: FlowStore, point: { x: number; y: number }): { x: number; y: number } | undefined {
  const root = flowRoot(store);
  if (!root) return undefined;
  const box = root.getBoundingClientRect();
  const { x, y, zoom } = flowTransform(store);
  return { x: box.left + x + point.x * zoom, y: box.top + y + point.y * zoom };
}

export function isNodesSelectionActive(store: FlowStore): boolean {
  return store.getState().nodesSelectionActive;
}

export function showNodesSelection(store: FlowStore): void {
  store.setState({ nodesSelectionActive: true });
}

/** The marquee's start corner in flow coordinates, while one is drawn. */
export function marqueeStart(store: FlowStore): { x: number; y: number } | undefined {
  const rect = store.getState().userSelectionRect;
  return rect ? { x: rect.startX, y: rect.startY } : undefined;
}

/** The ids of the nodes a marquee between two client corners takes, as React Flow's own marquee takes them (touching counts). */
export function nodesInMarquee(store: FlowStore, a: { x: number; y: number }, b: { x: number; y: number }): Set<string> {
  const root = flowRoot(store);
  if (!root) return new Set();
  const box = root.getBoundingClientRect();
  const rect = { x: Math.min(a.x, b.x) - box.left, y: Math.min(a.y, b.y) - box.top, width: Math.abs(a.x - b.x), height: Math.abs(a.y - b.y) };
  const { nodeLookup, transform } = store.getState();
  return new Set(getNodesInside(nodeLookup, rect, transform, true, true).map((node) => node.id));
}

export function hasClickConnection(store: FlowStore): boolean {
  return store.getState().connectionClickStartHandle !== null;
}

export function clearClickConnection(store: FlowStore): void {
  store.setState({ connectionClickStartHandle: null });
}

/** A client point converted to flow coordinates through the current transform. */
export function clientToFlow(store: FlowStore, point: { x: number; y: number }): { x: number; y: number } | undefined {
  const root = flowRoot(store);
  if (!root) return undefined;
  const box = root.getBoundingClientRect();
  const { x, y, zoom } = flowTransform(store);
  return { x: (point.x - box.left - x) / zoom, y: (point.y - box.top - y) / zoom };
}

type FlowNode = ReactFlowState["nodeLookup"] extends Map<string, infer N> ? N : never;

/** React Flow's nodes as the node list gave them, kept while nodes are moved in its lookup without a new list. */
export interface KeptFlowNodes {
  /** The node list the kept nodes came from. */
  list: unknown;
  nodes: Map<string, FlowNode>;
}

export const keptFlowNodes = (): KeptFlowNodes => ({ list: undefined, nodes: new Map() });

/** The moves made in a lookup since React Flow took a node list. */
interface LookupMoves {
  list: unknown;
  /** How many times nodes were moved or put back. */
  count: number;
  /** The nodes moved or put back. */
  ids: Set<string>;
}

// By the lookup: a store's map stays the same object while every component
// gets a store object of its own.
const lookupMoves = new WeakMap<object, LookupMoves>();
const noIds: ReadonlySet<string> = new Set();
const noData: ReadonlyMap<string, unknown> = new Map();

/**
 * The node list, a count of the moves made in the lookup without a new list
 * (while both stay the same, no node has moved) and the nodes those moves
 * changed.
 */
export function lookupRevision(store: FlowStore): { list: unknown; moves: number; moved: ReadonlySet<string> } {
  const { nodes, nodeLookup } = store.getState();
  const record = lookupMoves.get(nodeLookup);
  return record?.list === nodes ? { list: nodes, moves: record.count, moved: record.ids } : { list: nodes, moves: record?.count ?? 0, moved: noIds };
}

// By the lookup, as the moves: who is told of moves made without telling the store.
const lookupListeners = new WeakMap<object, Set<() => void>>();

/**
 * Calls the listener after each move made in the lookup without telling the
 * store (`moveInLookup` with `quiet`): whatever draws the nodes from the
 * lookup outside React subscribes to both.
 */
export function subscribeLookup(store: FlowStore, listener: () => void): () => void {
  const { nodeLookup } = store.getState();
  let listeners = lookupListeners.get(nodeLookup);
  if (!listeners) lookupListeners.set(nodeLookup, (listeners = new Set()));
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function notifyMoved(store: FlowStore, ids: Iterable<string>, quiet = false) {
  const { nodes, nodeLookup } = store.getState();
  let record = lookupMoves.get(nodeLookup);
  if (!record) lookupMoves.set(nodeLookup, (record = { list: nodes, count: 0, ids: new Set() }));
  if (record.list !== nodes) {
    record.list = nodes;
    record.ids = new Set();
  }
  record.count += 1;
  for (const id of ids) record.ids.add(id);
  if (!quiet) {
    store.setState({});
    return;
  }
  const listeners = lookupListeners.get(nodeLookup);
  if (listeners) for (const listener of [...listeners]) listener();
}

/** Puts a node into the lookup, keeping the node as the list gave it the first time. */
function putNode(state: ReactFlowState, kept: KeptFlowNodes, node: FlowNode, touched: Set<string>) {
  if (kept.list !== state.nodes) {
    // React Flow took a new list since: its lookup is the list's again.
    kept.list = state.nodes;
    kept.nodes.clear();
  }
  const before = state.nodeLookup.get(node.id);
  if (before && !kept.nodes.has(node.id)) kept.nodes.set(node.id, before);
  state.nodeLookup.set(node.id, node);
  touched.add(node.id);
}

/**
 * Shifts the absolute positions of every node inside `parentId`, at any
 * depth. The parent lookup only tells which nodes are inside: React Flow
 * leaves older objects there (with relative positions), so they are neither
 * read for positions nor written.
 */
function shiftMembers(state: ReactFlowState, kept: KeptFlowNodes, parentId: string, dx: number, dy: number, touched: Set<string>, seen: Set<string>) {
  const members = state.parentLookup.get(parentId);
  if (!members || seen.has(parentId)) return;
  seen.add(parentId);
  for (const id of members.keys()) {
    const member = state.nodeLookup.get(id);
    if (!member) continue;
    const at = member.internals.positionAbsolute;
    putNode(state, kept, { ...member, internals: { ...member.internals, positionAbsolute: { x: at.x + dx, y: at.y + dy } } }, touched);
    shiftMembers(state, kept, id, dx, dy, touched, seen);
  }
}

/**
 * Moves nodes to new positions (relative to their parents) in React Flow's
 * lookup, without a new node list, and tells the store once. Each moved node
 * is a new object with a user node of its own, so the next node list React
 * Flow takes replaces it; the nodes inside a moved node get new absolute
 * positions. The nodes as the list gave them are noted in `kept`. With
 * `quiet` the store is not told, only those subscribed to the lookup
 * (`subscribeLookup`): React Flow's components, which would each look at
 * the nodes again, show the nodes where they were until the store is told.
 * `data` gives nodes new view data the same way (the drop boxes of the
 * frames around a drag's nodes). Gives the ids of every node moved or given
 * new data.
 */
export function moveInLookup(
  store: FlowStore,
  moves: ReadonlyMap<string, { x: number; y: number }>,
  kept: KeptFlowNodes,
  quiet = false,
  data: ReadonlyMap<string, unknown> = noData,
): ReadonlySet<string> {
  if (moves.size === 0 && data.size === 0) return noIds;
  const state = store.getState();
  const touched = new Set<string>();
  for (const [id, value] of data) {
    const node = state.nodeLookup.get(id);
    if (!node) continue;
    const userNode = { ...node.internals.userNode, data: value as FlowNode["data"] };
    putNode(state, kept, { ...node, data: userNode.data, internals: { ...node.internals, userNode } }, touched);
  }
  for (const [id, position] of moves) {
    const node = state.nodeLookup.get(id);
    if (!node) continue;
    const parent = node.parentId !== undefined ? state.nodeLookup.get(node.parentId) : undefined;
    const base = parent?.internals.positionAbsolute ?? { x: 0, y: 0 };
    const from = node.internals.positionAbsolute;
    const to = { x: base.x + position.x, y: base.y + position.y };
    const userNode = { ...node.internals.userNode, position };
    putNode(state, kept, { ...node, position, internals: { ...node.internals, positionAbsolute: to, userNode } }, touched);
    if (to.x !== from.x || to.y !== from.y) shiftMembers(state, kept, id, to.x - from.x, to.y - from.y, touched, new Set());
  }
  notifyMoved(store, touched, quiet);
  return touched;
}

/** Puts back the nodes `kept` holds as the node list gave them, and tells the store. */
export function restoreLookup(store: FlowStore, kept: KeptFlowNodes): void {
  const state = store.getState();
  const fresh = kept.list === state.nodes;
  const nodes = [...kept.nodes.values()];
  kept.nodes.clear();
  if (!fresh || nodes.length === 0) return;
  for (const node of nodes) state.nodeLookup.set(node.id, node);
  notifyMoved(store, nodes.map((node) => node.id));
}

/**
 * React Flow mounts its listener for selection changes whenever its store
 * holds a list of handlers for them, and a new store holds an empty list:
 * after every change to the store (each step of a pan or a drag) that
 * listener walks every node and wire to gather the selected ones. The canvas
 * listens to no selection change through React Flow, so its store holds no
 * list and the listener is never mounted.
 */
export function dropSelectionListener(store: FlowStore): void {
  if (store.getState().onSelectionChangeHandlers) store.setState({ onSelectionChangeHandlers: undefined as unknown as ReactFlowState["onSelectionChangeHandlers"] });
}

// By the lookup, as the moves: stores whose selection changes reach the wires they do not hold.
const heldBackSelections = new WeakSet<object>();

/**
 * While the canvas draws its wires as shapes, React Flow holds none of them
 * (FarShapeLayer.tsx), so its own changes that unselect every wire (a click
 * on the pane or on a node without a multi-selection key, the start of a
 * marquee) would leave the selected ones selected. With this they unselect
 * the selected wires of `wires` that React Flow does not hold too, as the
 * same changes, through the same callback.
 */
export function unselectWiresHeldBack(store: FlowStore, wires: () => readonly { id: string; selected?: boolean }[]): void {
  const state = store.getState();
  if (heldBackSelections.has(state.nodeLookup)) return;
  heldBackSelections.add(state.nodeLookup);
  const unselectHeldBack = () => {
    const { edgeLookup, triggerEdgeChanges } = store.getState();
    const changes = wires()
      .filter((wire) => wire.selected && !edgeLookup.has(wire.id))
      .map((wire) => ({ id: wire.id, type: "select" as const, selected: false }));
    if (changes.length > 0) triggerEdgeChanges(changes);
  };
  const { resetSelectedElements, addSelectedNodes, unselectNodesAndEdges } = state;
  store.setState({
    resetSelectedElements: () => {
      resetSelectedElements();
      if (store.getState().elementsSelectable) unselectHeldBack();
    },
    addSelectedNodes: (ids) => {
      addSelectedNodes(ids);
      if (!store.getState().multiSelectionActive) unselectHeldBack();
    },
    unselectNodesAndEdges: (params) => {
      unselectNodesAndEdges(params);
      if (params?.edges === undefined) unselectHeldBack();
    },
  });
}

type NodeUpdates = Parameters<ReactFlowState["updateNodeInternals"]>[0];

// By the lookup, as the moves: stores whose measuring already skips known first reports.
const knownFirstMeasures = new WeakSet<object>();

/**
 * React Flow measures each node element it puts into the page on the resize
 * observer's first report of it, and every measure passes over every node of
 * the store and runs every selector again. A node that came with its size
 * and its sockets (`measured` and `handles`, which the canvas works out from
 * the card's layout rules) and is laid out at that size has nothing to
 * measure: the first report of its element is passed over. Later reports,
 * a node without sockets of its own, hidden or laid out at another size are
 * measured as before, and so is every report while a fit waits for the
 * measures. Must be called before the flow's nodes first render.
 */
export function skipKnownFirstMeasures(store: FlowStore): void {
  const state = store.getState();
  if (knownFirstMeasures.has(state.nodeLookup)) return;
  knownFirstMeasures.add(state.nodeLookup);
  const measure = state.updateNodeInternals;
  const reported = new WeakSet<Element>();
  const known = (id: string, element: HTMLElement) => {
    const node = store.getState().nodeLookup.get(id);
    return (
      node !== undefined &&
      !node.hidden &&
      node.handles !== undefined &&
      node.internals.handleBounds !== undefined &&
      node.measured.width === element.offsetWidth &&
      node.measured.height === element.offsetHeight
    );
  };
  const firstMeasures: typeof measure = (updates, params) => {
    // A fit waiting for the nodes' measures is made by the measure: it goes as before.
    if (store.getState().fitViewQueued) {
      for (const update of updates.values()) reported.add(update.nodeElement);
      measure(updates, params);
      return;
    }
    let rest: NodeUpdates | undefined;
    for (const [id, update] of updates) {
      const first = !reported.has(update.nodeElement);
      reported.add(update.nodeElement);
      if (first && known(id, update.nodeElement)) {
        if (!rest) rest = new Map(updates);
        rest.delete(id);
      }
    }
    if (!rest) measure(updates, params);
    else if (rest.size > 0) measure(rest, params);
  };
  store.setState({ updateNodeInternals: firstMeasures });
}

/**
 * React Flow's lookup of the wires at each node and socket, worked out from
 * the wires it was given when it is first read instead of when they are
 * given. React Flow reads it only to select the wires of nodes a marquee
 * takes (and in calls the canvas does not make), while giving a large
 * graph's wires to the store is the moment its nodes are first drawn. It is
 * worked out soon after anyway (`soon`), so a marquee rarely waits for it.
 */
export class WireLookup extends Map<string, Map<string, HandleConnection>> {
  private pending: readonly EdgeBase[] | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;

  /** Takes the wires to work the lookup out from, when it is first read or `soon` ms later. */
  defer(edges: readonly EdgeBase[], soon: number): void {
    this.pending = edges;
    if (this.timer === undefined) {
      this.timer = setTimeout(() => {
        this.timer = undefined;
        this.ready();
      }, soon);
    }
  }

  private ready(): void {
    const edges = this.pending;
    if (!edges) return;
    this.pending = undefined;
    updateConnectionLookup(this, new Map(), edges as EdgeBase[]);
  }

  override get(key: string) {
    this.ready();
    return super.get(key);
  }
  override has(key: string) {
    this.ready();
    return super.has(key);
  }
  override get size() {
    this.ready();
    return super.size;
  }
  override forEach(callback: (value: Map<string, HandleConnection>, key: string, map: Map<string, Map<string, HandleConnection>>) => void, self?: unknown) {
    this.ready();
    super.forEach(callback, self);
  }
  override keys() {
    this.ready();
    return super.keys();
  }
  override values() {
    this.ready();
    return super.values();
  }
  override entries() {
    this.ready();
    return super.entries();
  }
  override [Symbol.iterator]() {
    return this.entries();
  }
}

/** How long after a store takes its wires their lookup is worked out unless read before (ms). */
export const wireLookupAfter = 1000;

/**
 * Has the store keep the wires at each node and socket as a `WireLookup`:
 * giving it wires fills its lookup of wires by id at once and the other one
 * when it is read. Must be called before the flow is given its wires.
 */
export function deferWireLookup(store: FlowStore): void {
  const state = store.getState();
  if (state.connectionLookup instanceof WireLookup) return;
  const setEdges: ReactFlowState["setEdges"] = (edges) => {
    let { connectionLookup, edgeLookup } = store.getState();
    if (!(connectionLookup instanceof WireLookup)) connectionLookup = new WireLookup();
    edgeLookup.clear();
    for (const edge of edges) edgeLookup.set(edge.id, edge);
    (connectionLookup as WireLookup).defer(edges, wireLookupAfter);
    store.setState({ edges, connectionLookup });
  };
  store.setState({ connectionLookup: new WireLookup(), setEdges });
}
