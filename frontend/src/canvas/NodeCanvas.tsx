// The canvas of one graph: draws its nodes, frames and wires on a React Flow
// surface and turns every gesture into a callback. It never changes the
// document; what it keeps is transient (viewport while moving, hover card,
// click connection, snapping guides, the wire under a dragged Dot).
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type TouchEvent as ReactTouchEvent,
  type RefObject,
} from "react";
import {
  ReactFlow,
  ReactFlowProvider,
  useStoreApi,
  type Connection,
  type ConnectionLineComponent,
  type Edge,
  type EdgeChange,
  type IsValidConnection,
  type Node,
  type NodeChange,
  type ReactFlowInstance,
  type Viewport as FlowViewport,
} from "@xyflow/react";
import {
  absolutePosition,
  canConnect,
  dotSize,
  hasWires,
  isDot,
  maxZoom,
  minZoom,
  samePreview,
  type ArrowStyle,
  type FramePreview,
  type Graph,
  type GraphNode,
  type TableModel,
  type TaskNodeData,
  type Viewport,
} from "../document";
import "@xyflow/react/dist/base.css";
import "./canvas.css";
import { translate, useLanguage } from "../shell/i18n";
import type { CanvasNode, FrameCardData, FrameCardNodeData, PortDirection, TaskCardCallbacks } from "./cardData";
import { CanvasToolbar, type CanvasPanelName, type CanvasTool } from "./CanvasToolbar";
import { createCardCulling } from "./cardCulling";
import { CardCullingContext } from "./sketchCard";
import { registerStageCulling } from "./stageCulling";
import { CanvasMinimap } from "./CanvasMinimap";
import { CanvasBackground, CanvasEmptyHint, ConnectHint, WireLegend } from "./CanvasOverlays";
import { createDisplayCache, deriveDisplay, wireInteractionWidth } from "./display";
import { captureNodeDrag, pressOf, type PointerPress } from "./dragCapture";
import {
  clientPointOf,
  followDragStep,
  pendingDrop,
  releaseStep,
  shiftDragChanges,
  shiftNodes,
  startGrab,
  type DragGrab,
} from "./dragGrab";
import { DragGuidesOverlay } from "./DragGuidesOverlay";
import {
  clearClickConnection,
  deferWireLookup,
  dropSelectionListener,
  flowRoot,
  flowNodes,
  flowToClient,
  flowView,
  flowZoom,
  hasClickConnection,
  isNodesSelectionActive,
  keptFlowNodes,
  marqueeStart,
  moveInLookup,
  nodesInMarquee,
  nodeLookup,
  restoreLookup,
  showNodesSelection,
  skipKnownFirstMeasures,
  unselectWiresHeldBack,
  type FlowStore,
} from "./flowInternals";
import { FarShapeLayer, useFlowWires } from "./FarShapeLayer";
import { useNearWires } from "./nearWires";
import { scrollbarsTakeNoRoom } from "./idleScrollers";
import { afterNextFrame } from "../document/files/pageTurn";
import { holdSurface, surfaceComesLater } from "./surfaceMount";
import { FrameCard } from "./FrameCard";
import { createHandMoves } from "./handMoves";
import { drawnWireAt } from "./drawnWireHits";
import { createDrawnScene, registerDrawnWires } from "./drawnWires";
import { wireAtPoint, wiresInMarquee } from "./hitTesting";
import { usePlainId } from "./plainId";
import { finishChanges, holdsAt, noteAlt, selectionWithin, sortChanges, startShapeDrag, type ShapeDrag } from "./shapeDrag";
import { heldPreviews, previewScope, type PreviewScope } from "./dragPreviews";
import { adjustNodeChanges, lookupRect, startSnapRecord, type SnapRecord } from "./snapRecord";
import type { DragGuides } from "./snapping";
import { TaskCard } from "./TaskCard";
import { ViewControls, fitViewOptions } from "./ViewControls";
import { createWireConnectionLine } from "./WireConnectionLine";
import { WireEdge } from "./WireEdge";
import { WireMarkerDefs } from "./WireMarkers";
import { WireTooltip, placeWireTooltip, type WireTooltipState } from "./WireTooltip";

export type { CanvasTool, CanvasPanelName };

export const canvasNodeTypes = { task: TaskCard, frame: FrameCard };
export const canvasEdgeTypes = { wire: WireEdge };
export const multiSelectionKeys = ["Control", "Meta", "Shift"];
export const connectionLineStyle = { stroke: "#82e6cc", strokeWidth: 2 } as const;
// The pan buttons keep their identity: React Flow re-binds its wheel handler
// on the whole surface whenever this list changes, and the browser then
// repaints every card to update its wheel-handler regions.
const panWithPrimary = [0, 1];
const panWithMiddle = [1];

/**
 * Graphs of more nodes than this keep only the cards in or near the view in
 * the page. Smaller graphs keep every card (far ones culled), so every frame
 * stays in the page and a table scrolled inside a far card keeps its place.
 */
const nearCardsOnlyAbove = 2500;

// What a bare surface is given until its nodes come.
const bareNodes: CanvasNode[] = [];
const bareWires: never[] = [];

export type TaskUpdate = Partial<TaskNodeData> | ((data: TaskNodeData) => Partial<TaskNodeData>);

export interface DotDrop {
  dotId: string;
  wireId: string;
}

export interface NodeCanvasProps {
  graph: Graph;
  unsavedTemplates: ReadonlySet<string>;
  cutNodes?: ReadonlySet<string>;
  stageRef?: RefObject<HTMLElement | null>;
  compact: boolean;
  focus: boolean;
  searchOpen: boolean;
  onSearch: () => void;
  tool: CanvasTool;
  onTool: (tool: CanvasTool) => void;
  onOpenPanel: (panel: CanvasPanelName) => void;
  inspectorVisible: boolean;
  onToggleInspector: () => void;
  onFocus: () => void;
  canFocusSelection: boolean;
  onFocusSelection: () => void;
  onContextMenu: (event: ReactMouseEvent<HTMLElement>) => void;
  canUndo: boolean;
  canRedo: boolean;
  onUndo: () => void;
  onRedo: () => void;
  wireArrow: ArrowStyle;
  onWireArrow: (arrow: ArrowStyle) => void;
}

export interface NodeCanvasEditCallbacks {
  onAddGroup: () => void;
  onPack: () => void;
  canPack: boolean;
  onRemove: () => void;
  hasSelection: boolean;
  onCollapse: (id: string) => void;
  onPortReorder: (nodeId: string, direction: PortDirection, portId: string, toIndex: number) => void;
  onTaskUpdate: (nodeId: string, patch: TaskUpdate) => void;
  onPortRename: (nodeId: string, direction: PortDirection, portId: string, name: string) => void;
  onFrameUpdate: (frameId: string, patch: { title: string }) => void;
  onNodesChange: (changes: NodeChange<CanvasNode>[]) => void;
  onEdgesChange: (changes: EdgeChange[]) => void;
  onConnect: (connection: Connection) => void;
}

export interface NodeCanvasGestureCallbacks {
  onDragStart: (altKey: boolean) => void;
  onDrag: (altKey: boolean) => void;
  onDragStop: (altKey: boolean, draggedIds: Set<string>, dotDrop: DotDrop | undefined) => void;
  onSelectWires: (wireIds: Set<string>) => void;
  onInsertDot: (wireId: string, point: { x: number; y: number }) => void;
  onMobileSelect: (nodeId: string) => void;
  onClearSelection: () => void;
  onInspect: (id: string) => void;
  onViewport: (viewport: Viewport) => void;
  onReady: (instance: ReactFlowInstance<CanvasNode, Edge>) => void;
}

export type NodeCanvasAllProps = NodeCanvasProps & NodeCanvasEditCallbacks & NodeCanvasGestureCallbacks;

const arrowKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"]);

const onFrame = (element: Element) => element.closest(".react-flow__node-frame") !== null;

/** A change function of a table as a task-data patch; a change that leaves the table as it is gives an empty patch. */
export function tablePatch(change: (table: TableModel) => TableModel): (data: TaskNodeData) => Partial<TaskNodeData> {
  return (data) => {
    if (!data.table) return {};
    const table = change(data.table);
    return table === data.table ? {} : { table };
  };
}

export function NodeCanvas(props: NodeCanvasAllProps) {
  return (
    <ReactFlowProvider>
      <CanvasStage {...props} />
    </ReactFlowProvider>
  );
}

function CanvasStage(props: NodeCanvasAllProps) {
  const { graph, compact, tool } = props;
  const language = useLanguage();
  const store = useStoreApi<CanvasNode, Edge>() as unknown as FlowStore;
  // Set while rendering: React Flow takes its measuring and its setters when the flow first renders, below.
  useState(() => {
    skipKnownFirstMeasures(store);
    deferWireLookup(store);
    dropSelectionListener(store);
  });
  const markerPrefix = usePlainId("canvas");
  const latest = useRef(props);
  latest.current = props;
  const stage = useRef<HTMLElement | null>(null);

  // The callbacks of the node views, calling the latest handlers. Every task
  // card gets the same functions, each acting on the node of the view data it
  // is called on (a large graph has thousands of cards, most never drawn);
  // frames have their own per id.
  const [taskCallbacks] = useState<TaskCardCallbacks>(() => ({
    toggleCollapsed() {
      latest.current.onCollapse(this.nodeId);
    },
    reorderPort(direction, portId, toIndex) {
      latest.current.onPortReorder(this.nodeId, direction, portId, toIndex);
    },
    renamePort(direction, portId, name) {
      latest.current.onPortRename(this.nodeId, direction, portId, name);
    },
    rename(title) {
      latest.current.onTaskUpdate(this.nodeId, { title });
    },
    updateNote(note) {
      latest.current.onTaskUpdate(this.nodeId, { note });
    },
    updateTable(change) {
      latest.current.onTaskUpdate(this.nodeId, tablePatch(change));
    },
  }));
  const taskCallbacksOf = useCallback(() => taskCallbacks, [taskCallbacks]);
  const frameCallbacks = useRef(new Map<string, Pick<FrameCardData, "toggleCollapsed" | "rename">>());
  const frameCallbacksOf = useCallback((id: string) => {
    let callbacks = frameCallbacks.current.get(id);
    if (!callbacks) {
      callbacks = {
        toggleCollapsed: () => latest.current.onCollapse(id),
        rename: (title) => latest.current.onFrameUpdate(id, { title }),
      };
      frameCallbacks.current.set(id, callbacks);
    }
    return callbacks;
  }, []);

  const [dotTarget, setDotTarget] = useState<string | undefined>(undefined);
  const [guides, setGuides] = useState<DragGuides | null>(null);
  const [tooltip, setTooltip] = useState<WireTooltipState | null>(null);
  const [pending, setPending] = useState<"inputs" | "outputs" | undefined>(undefined);
  const snapRecord = useRef<SnapRecord | undefined>(undefined);
  const marquee = useRef<{ x: number; y: number } | undefined>(undefined);
  const pendingBoxNode = useRef<string | undefined>(undefined);
  // Set while the pane's click that selected a drawn wire goes on: React Flow
  // then unselects everything (the pane was clicked), which spares that wire,
  // and everything when a multi-selection key was held.
  const spared = useRef<{ wire: string; all: boolean } | undefined>(undefined);
  const touchOnSocket = useRef(false);
  const press = useRef<PointerPress | undefined>(undefined);
  const dragging = useRef(false);
  const grab = useRef<DragGrab | undefined>(undefined);
  // The running drag's steps, held back from the document while the cards are shapes (or on a large graph).
  const shapeDrag = useRef<ShapeDrag | undefined>(undefined);
  // Such a drag on a large graph: the frames' drop boxes it shows, and the Alt key of its last step.
  const held = useRef<{ scope: PreviewScope; previews: Map<string, FramePreview | undefined>; alt: boolean } | undefined>(undefined);
  // Whether a drag starting now holds its steps at cards too.
  const holdAtCards = useRef(false);
  const [kept] = useState(keptFlowNodes);
  // The elements such a drag moves itself while React Flow is not told of its steps.
  const [hand] = useState(createHandMoves);
  const pressPoint = useRef<{ x: number; y: number } | undefined>(undefined);
  const isDragging = useCallback(() => dragging.current, []);

  const cache = useRef(createDisplayCache());
  const display = useMemo(
    () =>
      deriveDisplay(
        {
          nodes: graph.nodes,
          edges: graph.edges,
          cutNodes: props.cutNodes,
          unsavedTemplates: props.unsavedTemplates,
          dotTarget,
          markerPrefix,
          language,
          taskCallbacks: taskCallbacksOf,
          frameCallbacks: frameCallbacksOf,
        },
        cache.current,
      ),
    [graph.nodes, graph.edges, props.cutNodes, props.unsavedTemplates, dotTarget, markerPrefix, language, taskCallbacksOf, frameCallbacksOf],
  );
  const displayRef = useRef(display);
  displayRef.current = display;
  // React Flow's changes that unselect every wire reach the wires it does not hold while they are drawn as shapes.
  useState(() => unselectWiresHeldBack(store, () => displayRef.current.edges));

  // Taken once at mount: the stored viewport, or a fit when there is none and the graph has nodes.
  const [mount] = useState(() => ({
    viewport: graph.viewport ?? { x: 0, y: 0, zoom: 1 },
    fit: graph.viewport === undefined && graph.nodes.length > 0,
  }));

  // A large graph's React Flow surface is given its nodes a frame after the
  // stage (see surfaceMount.ts): the editor around the canvas is drawn
  // first, with a bare surface.
  const [fed, setFed] = useState(() => !surfaceComesLater(graph.nodes.length));
  useLayoutEffect(() => {
    if (fed) return undefined;
    const release = holdSurface();
    let live = true;
    void afterNextFrame().then(() => live && setFed(true));
    return () => {
      live = false;
      release();
    };
  }, [fed]);

  const compactPointer = compact && tool === "pointer";
  // Cards far outside the view are sketched and hidden; the far set follows
  // the view and is renewed when the nodes change, except during a drag (the
  // dragged nodes stay under the pointer).
  const [culling] = useState(createCardCulling);
  useLayoutEffect(() => culling.follow(store), [culling, store]);
  const [idleScrollers] = useState(scrollbarsTakeNoRoom);
  // The view data of the frames around a drag that holds its steps at cards
  // whose drop box the lookup does not show yet (`step`: worked out again for
  // the held positions, unless Alt is held: the drop then changes no box).
  const heldFrameData = useCallback(
    (step: boolean) => {
      const data = new Map<string, FrameCardNodeData>();
      const drag = shapeDrag.current;
      const frames = held.current;
      if (!drag || !frames || !holdsAt(drag, false) || culling.cardMode() === "shapes") return data;
      if (step && !frames.alt) frames.previews = heldPreviews(frames.scope, drag.held);
      const lookup = nodeLookup(store);
      for (const [id, preview] of frames.previews) {
        const shown = lookup.get(id)?.data as FrameCardNodeData | undefined;
        if (!shown || shown.collapsed || samePreview(shown.preview, preview)) continue;
        data.set(id, { ...shown, preview });
      }
      return data;
    },
    [store, culling],
  );
  // A large graph puts only the cards in or near the view into the page;
  // React Flow knows every card's size and sockets without laying it out, so
  // wires, the minimap, fitting and snapping still see the whole graph.
  const [everyCard, setEveryCard] = useState(0);
  const nearOnly = everyCard === 0 && display.nodes.length > nearCardsOnlyAbove;
  // So large a graph's drag steps would each have React Flow take a new node list of every node:
  // a drag holds its steps back from the document and moves only its nodes in React Flow's lookup.
  holdAtCards.current = nearOnly;
  // Zoomed out far enough the wires are drawn with the cards' shapes, not by React Flow.
  // Of those, a large graph's React Flow is given only the ones near the view.
  const flowWires = useNearWires(store, useFlowWires(culling, display.edges, nearOnly), nearOnly);
  // The bare surface takes the wires at once: its store then holds no node
  // to look at for them, and the nodes coming next are looked at once with them.
  const surfaceNodes = fed ? display.nodes : bareNodes;
  // The PNG export copies every card: through the stage it has every card put
  // into the page and pauses or holds the culling.
  useLayoutEffect(() => {
    if (!stage.current) return undefined;
    const everyCardWhile = (release: () => void) => {
      setEveryCard((count) => count + 1);
      return () => {
        release();
        setEveryCard((count) => count - 1);
      };
    };
    return registerStageCulling(stage.current, {
      pause: () => everyCardWhile(culling.pause()),
      hold: () => {
        const hold = culling.hold();
        return { build: hold.build, release: everyCardWhile(hold.release) };
      },
      placed: (id) => {
        const node = nodeLookup(store).get(id);
        return node && lookupRect(node);
      },
    });
  }, [culling, store]);
  // While the wires are drawn as shapes, the hit tests walk the drawn curves.
  const drawnScene = useMemo(
    () => createDrawnScene(store, () => displayRef.current.edges, () => culling.cardMode() === "shapes"),
    [store, culling],
  );
  useLayoutEffect(() => (stage.current ? registerDrawnWires(stage.current, drawnScene) : undefined), [drawnScene]);
  useEffect(() => {
    if (!dragging.current) culling.refresh();
    // A new node list during a drag that holds its steps: React Flow took the
    // document's positions, so the held ones are shown again.
    else if (shapeDrag.current?.holding) moveInLookup(store, shapeDrag.current.held, kept, false, heldFrameData(false));
  }, [culling, surfaceNodes, store, kept, heldFrameData]);
  const connectionLine = useMemo(
    () => createWireConnectionLine(props.wireArrow, markerPrefix) as unknown as ConnectionLineComponent<CanvasNode>,
    [props.wireArrow, markerPrefix],
  );
  const isValidConnection = useCallback<IsValidConnection>(
    (connection) =>
      canConnect(displayRef.current.byId, displayRef.current.wiresByInput(), {
        source: connection.source,
        target: connection.target,
        sourceHandle: connection.sourceHandle ?? "",
        targetHandle: connection.targetHandle ?? "",
      }),
    [],
  );
  const ariaLabelConfig = useMemo(
    () => ({
      "node.a11yDescription.default": translate("按 Enter 选择节点，按 Escape 取消选择。方向键微调位置，L、R、T、B 对齐所选节点。"),
      "edge.a11yDescription.default": translate("按 Enter 选择连线，按 Escape 取消选择。"),
      "controls.ariaLabel": translate("视图控制"),
      "minimap.ariaLabel": translate("画布缩略图"),
      "handle.ariaLabel": translate("端口"),
    }),
    // The texts follow the language.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [language],
  );

  // Escape cancels a pending click connection; losing the window clears the guides.
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape" || !hasClickConnection(store)) return;
      event.preventDefault();
      clearClickConnection(store);
      setPending(undefined);
    };
    const onBlur = () => setGuides(null);
    window.addEventListener("keydown", onKey);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("blur", onBlur);
    };
  }, [store]);

  const setStage = useCallback((element: HTMLElement | null) => {
    stage.current = element;
    const outer = latest.current.stageRef;
    if (outer) (outer as { current: HTMLElement | null }).current = element;
  }, []);

  const onPointerDownCapture = (event: ReactPointerEvent<HTMLElement>) => {
    const target = event.target instanceof Element ? event.target : null;
    touchOnSocket.current = event.pointerType === "touch" && target?.closest(".node-socket, .port-row") != null;
    press.current = pressOf(event);
    setTooltip(null);
    setDotTarget(undefined);
    if (event.button === 0) {
      snapRecord.current = undefined;
      setGuides(null);
    }
    pendingBoxNode.current = undefined;
    if (event.button === 0 && !event.shiftKey && !event.ctrlKey && !event.metaKey && isNodesSelectionActive(store)) {
      const node = target?.closest(".react-flow__node.selected");
      if (node) pendingBoxNode.current = node.getAttribute("data-id") ?? undefined;
    }
  };

  const onKeyDownCapture = (event: KeyboardEvent<HTMLElement>) => {
    touchOnSocket.current = false;
    // React Flow moves focused selected nodes on arrow keys; where the shell
    // deliberately lets such a key pass (a modifier held, a drag running) nothing may move.
    if (!arrowKeys.has(event.key)) return;
    if (!(event.ctrlKey || event.altKey || event.metaKey || dragging.current)) return;
    const target = event.target instanceof Element ? event.target : null;
    if (!target?.closest(".react-flow__node, .react-flow__nodesselection-rect")) return;
    if (target.closest(".port-label, input, textarea, [contenteditable]")) return;
    event.stopPropagation();
  };

  const onContextMenu = (event: ReactMouseEvent<HTMLElement>) => {
    if (touchOnSocket.current) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    latest.current.onContextMenu(event);
  };

  // Every handler given to React Flow keeps its identity for the canvas's
  // lifetime and reads the latest properties and display through references.
  const handlers = useMemo(() => {
    /** The wire under a single dragged, wireless Dot. */
    const dotTest = (nodes: Node[]): string | undefined => {
      if (nodes.length !== 1) return undefined;
      const moved = nodes[0];
      const { byId } = displayRef.current;
      const current = byId.get(moved.id);
      if (!isDot(current) || hasWires(latest.current.graph, moved.id)) return undefined;
      const root = flowRoot(store);
      if (!root) return undefined;
      const parent = current.parentId !== undefined ? byId.get(current.parentId) : undefined;
      const base = parent ? absolutePosition(parent, byId) : { x: 0, y: 0 };
      const centre = { x: base.x + moved.position.x + dotSize / 2, y: base.y + moved.position.y + dotSize / 2 };
      const point = flowToClient(store, centre);
      return point ? wireAtPoint(root, point, flowZoom(store), moved.id) : undefined;
    };
    const isCompactPointer = () => latest.current.compact && latest.current.tool === "pointer";

    /**
     * The drawn wire whose hover band (as wide as a wire's in the page) holds
     * the point of an event on the bare pane or on a frame, while the wires
     * are drawn as shapes; none over a card, or while the page holds the
     * wires. In the page the wires lie over the frames and under the cards,
     * so a frame's heading, which takes the pointer while unseen among the
     * shapes, lets a drawn wire over it have the pointer too.
     */
    const drawnWireUnder = (event: { target: EventTarget | null; clientX: number; clientY: number }) => {
      const target = event.target;
      if (!(target instanceof Element) || !(target.classList.contains("react-flow__pane") || onFrame(target))) return undefined;
      const scene = drawnScene();
      return scene && drawnWireAt(scene, { x: event.clientX, y: event.clientY }, (wireInteractionWidth / 2) * scene.zoom);
    };
    /** The drawn wire over a frame where the event is, which React Flow would give to the frame. */
    const drawnWireOverFrame = (event: { target: EventTarget | null; clientX: number; clientY: number }) =>
      event.target instanceof Element && onFrame(event.target) ? drawnWireUnder(event) : undefined;
    /**
     * A click on a drawn wire selects it as a click on a wire in the page
     * does: that wire alone, or with a multi-selection key held, the wire
     * added to or taken from the selection (the pane's click then leaves the
     * selected nodes as they are).
     */
    const selectDrawnWire = (id: string, event: ReactMouseEvent) => {
      const alone = isCompactPointer() || !(event.shiftKey || event.ctrlKey || event.metaKey);
      spared.current = { wire: id, all: !alone };
      queueMicrotask(() => {
        spared.current = undefined;
      });
      if (alone) {
        latest.current.onSelectWires(new Set([id]));
        return;
      }
      const selected = latest.current.graph.edges.some((wire) => wire.id === id && wire.selected);
      latest.current.onEdgesChange([{ id, type: "select", selected: !selected }]);
    };
    /** Whether a selection change is one that the pane's click after a drawn wire's selection spares. */
    const isSpared = (change: NodeChange<CanvasNode> | EdgeChange) => {
      const spare = spared.current;
      return spare !== undefined && change.type === "select" && !change.selected && (spare.all || change.id === spare.wire);
    };
    /** Shows the hover card of a wire for a pointer at the event's point, keeping the card's sides while it shows the same wire. */
    const showTooltipAt = (id: string, event: { clientX: number; clientY: number }, sourceOnLeft: () => boolean) => {
      const element = stage.current;
      if (!element) return;
      const box = element.getBoundingClientRect();
      const { width, left, top } = placeWireTooltip(box.width, event.clientX - box.left, event.clientY - box.top);
      setTooltip((current) => {
        const same = current !== null && current.id === id;
        if (same && current.width === width && current.left === left && current.top === top) return current;
        return { id, width, left, top, sourceOnLeft: same ? current.sourceOnLeft : sourceOnLeft() };
      });
    };
    type DragEvent = MouseEvent | TouchEvent | ReactMouseEvent;

    /** Changes for the document; positions held during a drag go with them, after React Flow's nodes are put back as the document gave them. */
    const toDocument = (list: NodeChange<CanvasNode>[], handOver: boolean) => {
      if (handOver) {
        hand.restore();
        restoreLookup(store, kept);
      }
      if (list.length > 0) latest.current.onNodesChange(list);
    };

    const onNodesChange = (changes: NodeChange<CanvasNode>[]) => {
      const grabbed = grab.current ? shiftDragChanges(grab.current, changes) : changes;
      const adjusted = adjustNodeChanges(snapRecord.current, grabbed, nodeLookup(store), flowZoom(store));
      if (!adjusted.keep) snapRecord.current = undefined;
      if (adjusted.guides !== undefined) setGuides(adjusted.guides);
      let list = adjusted.changes;
      if (isCompactPointer()) list = list.filter((change) => change.type !== "select");
      else if (spared.current) list = list.filter((change) => !isSpared(change));
      const drag = shapeDrag.current;
      if (drag) {
        const sorted = sortChanges(drag, list, culling.cardMode() === "shapes");
        const moved = moveInLookup(store, sorted.moves, kept, drag.quiet, sorted.moves.size > 0 ? heldFrameData(true) : undefined);
        const root = flowRoot(store);
        if (drag.quiet && moved.size > 0 && root) hand.move(root, nodeLookup(store), moved, flowView(store).transform, isNodesSelectionActive(store));
        toDocument(sorted.pass, sorted.handOver);
      } else toDocument(list, false);
    };

    return {
      onNodesChange,
      /** The pointer's release, before React Flow ends the drag: the nodes are moved to where it was released. */
      onRelease: (point: { x: number; y: number }) => {
        const current = grab.current;
        if (!current || current.dropped) return;
        const step = releaseStep(current, point, flowZoom(store));
        if (step) onNodesChange(step as NodeChange<CanvasNode>[]);
      },
      onEdgesChange: (changes: EdgeChange[]) =>
        latest.current.onEdgesChange(spared.current ? changes.filter((change) => !isSpared(change)) : changes),
      onConnect: (connection: Connection) => latest.current.onConnect(connection),
      onNodeDragStart: (event: DragEvent, node: Node, nodes: Node[]) => {
        dragging.current = true;
        grab.current = startGrab(pressPoint.current, clientPointOf(event as MouseEvent | TouchEvent), flowZoom(store), nodes);
        // Its steps are shown without telling React Flow's store unless a box
        // around the selection shows nodes the drag does not move.
        const ids = new Set(nodes.map((item) => item.id));
        const box = isNodesSelectionActive(store) || (node.selected && pendingBoxNode.current === node.id);
        const quiet = !box || selectionWithin(flowNodes(store), ids);
        const cards = holdAtCards.current;
        shapeDrag.current = startShapeDrag(ids, event.altKey === true, culling.cardMode() === "shapes", quiet, cards);
        held.current = cards ? { scope: previewScope(latest.current.graph.nodes), previews: new Map(), alt: event.altKey === true } : undefined;
        captureNodeDrag(press.current);
        latest.current.onDragStart(event.altKey === true);
        const record = startSnapRecord(
          event.type,
          nodes.map((item) => item.id),
          nodeLookup(store),
        );
        if (record) snapRecord.current = record;
        if (node.selected && pendingBoxNode.current === node.id) showNodesSelection(store);
        pendingBoxNode.current = undefined;
      },
      onNodeDrag: (event: DragEvent, _node: Node, nodes: Node[]) => {
        if (grab.current) followDragStep(grab.current, clientPointOf(event as MouseEvent | TouchEvent), nodes);
        const drag = shapeDrag.current;
        if (drag) noteAlt(drag, event.altKey === true);
        if (held.current) held.current.alt = event.altKey === true;
        // While the steps are held the document's frames are not shown refitting to the drag: the shapes draw them where they are.
        if (!drag?.holding) latest.current.onDrag(event.altKey === true);
        setDotTarget(dotTest(grab.current ? shiftNodes(grab.current, nodes) : nodes));
      },
      onNodeDragStop: (event: DragEvent, _node: Node, draggedNodes: Node[]) => {
        dragging.current = false;
        const current = grab.current;
        const drop = current && pendingDrop(current);
        if (drop) onNodesChange(drop as NodeChange<CanvasNode>[]);
        grab.current = undefined;
        const drag = shapeDrag.current;
        shapeDrag.current = undefined;
        held.current = undefined;
        if (drag) {
          const owed = finishChanges(drag) as NodeChange<CanvasNode>[];
          toDocument(owed, owed.length > 0);
        }
        const nodes = current ? shiftNodes(current, draggedNodes) : draggedNodes;
        const wireId = event.type === "touchcancel" ? undefined : dotTest(nodes);
        setDotTarget(undefined);
        snapRecord.current = undefined;
        setGuides(null);
        latest.current.onDragStop(
          event.altKey === true || drag?.alt === true,
          new Set(nodes.map((item) => item.id)),
          wireId !== undefined ? { dotId: nodes[0].id, wireId } : undefined,
        );
      },
      onSelectionStart: () => {
        marquee.current = marqueeStart(store);
      },
      onSelectionEnd: (event: ReactMouseEvent) => {
        const start = marquee.current;
        marquee.current = undefined;
        const root = flowRoot(store);
        if (!start || !root) return;
        const corner = flowToClient(store, start);
        if (!corner) return;
        const end = { x: event.clientX, y: event.clientY };
        const wires = wiresInMarquee(root, corner, end, flowZoom(store));
        if (wires.size > 0) latest.current.onSelectWires(wires);
        else if (drawnScene()) {
          // React Flow, which holds no drawn wire, selects with the nodes a marquee takes the wires at them; so does the canvas for it.
          const taken = nodesInMarquee(store, corner, end);
          const changes: EdgeChange[] = [];
          for (const wire of displayRef.current.edges) {
            if (!wire.selected && (taken.has(wire.source) || taken.has(wire.target))) changes.push({ id: wire.id, type: "select", selected: true });
          }
          if (changes.length > 0) latest.current.onEdgesChange(changes);
        }
      },
      onNodeClick: (_event: ReactMouseEvent, node: Node) => {
        if (isCompactPointer()) latest.current.onMobileSelect(node.id);
      },
      onNodeDoubleClick: (_event: ReactMouseEvent, node: Node) => latest.current.onInspect(node.id),
      onEdgeClick: (_event: ReactMouseEvent, edge: Edge) => {
        if (isCompactPointer()) latest.current.onSelectWires(new Set([edge.id]));
      },
      onEdgeDoubleClick: (event: ReactMouseEvent, edge: Edge) => {
        setTooltip(null);
        latest.current.onInsertDot(edge.id, { x: event.clientX, y: event.clientY });
      },
      onPaneClick: (event: ReactMouseEvent) => {
        setPending(undefined);
        const wire = drawnWireUnder(event);
        if (wire !== undefined) selectDrawnWire(wire, event);
        else if (isCompactPointer()) latest.current.onClearSelection();
      },
      /** A touch or a press of the first button on a frame under a drawn wire is the wire's: it neither drags nor selects the frame. */
      keepPressFromFrame: (event: ReactMouseEvent | ReactTouchEvent) => {
        const point = "touches" in event ? event.touches[0] : event.button === 0 ? event : undefined;
        if (point && drawnWireOverFrame({ target: event.target, clientX: point.clientX, clientY: point.clientY }) !== undefined) event.stopPropagation();
      },
      /** A click on a frame under a drawn wire selects the wire, as a click on the pane there does. */
      clickDrawnWireOverFrame: (event: ReactMouseEvent) => {
        const wire = drawnWireOverFrame(event);
        if (wire === undefined) return;
        event.stopPropagation();
        setPending(undefined);
        selectDrawnWire(wire, event);
      },
      showTooltip: (event: ReactMouseEvent, edge: Edge) => {
        if (event.buttons !== 0) return;
        showTooltipAt(edge.id, event, () => {
          const path = stage.current?.querySelector(`.react-flow__edge[data-id="${CSS.escape(edge.id)}"] .react-flow__edge-path`);
          return !(path instanceof SVGGeometryElement) || path.getPointAtLength(0).x <= path.getPointAtLength(path.getTotalLength()).x;
        });
      },
      /** While the wires are drawn as shapes: the hover card of the drawn wire under the pointer, or none. */
      hoverDrawnWire: (event: ReactPointerEvent) => {
        if (culling.cardMode() !== "shapes" || event.buttons !== 0) return;
        const wire = drawnWireUnder(event);
        if (wire === undefined) {
          setTooltip((current) => (current === null ? current : null));
          return;
        }
        showTooltipAt(wire, event, () => {
          const first = drawnScene()?.wires.find((item) => item.id === wire)?.lanes[0];
          return !first || first.from.x <= first.to.x;
        });
      },
      leaveDrawnWires: () => {
        if (culling.cardMode() === "shapes") setTooltip((current) => (current === null ? current : null));
      },
      /**
       * While the wires are drawn as shapes: a double click on a drawn wire
       * puts a Dot into it there (a frame under it is not inspected, nor its
       * title edited).
       */
      insertIntoDrawnWire: (event: ReactMouseEvent) => {
        const wire = drawnWireUnder(event);
        if (wire === undefined) return;
        event.stopPropagation();
        setTooltip(null);
        latest.current.onInsertDot(wire, { x: event.clientX, y: event.clientY });
      },
      hideTooltip: () => setTooltip(null),
      onClickConnectStart: (_event: unknown, { handleType }: { handleType: string | null }) =>
        setPending(handleType === "target" ? "outputs" : "inputs"),
      onClickConnectEnd: () => setPending(undefined),
      onInit: (instance: ReactFlowInstance<CanvasNode, Edge>) => latest.current.onReady(instance),
      onMoveEnd: (_event: unknown, viewport: FlowViewport) =>
        latest.current.onViewport({ x: viewport.x, y: viewport.y, zoom: viewport.zoom }),
      cancelConnection: () => {
        clearClickConnection(store);
        setPending(undefined);
      },
    };
  }, [store, culling, kept, hand, heldFrameData, drawnScene]);

  // A view that leaves shape zoom during a drag that holds its steps only
  // there (a wheel zoom while dragging) takes the positions held so far to
  // the document at once; the drag goes on the ordinary way.
  useEffect(
    () =>
      culling.subscribeMode(() => {
        const drag = shapeDrag.current;
        if (drag?.holding && !holdsAt(drag, culling.cardMode() === "shapes")) handlers.onNodesChange([]);
      }),
    [culling, handlers],
  );

  // React Flow reads the mouse and touch events of a drag (whose coordinates
  // may be rounded where pointer events' are not), so the grab reads them too.
  const onMouseDownCapture = (event: ReactMouseEvent<HTMLElement>) => {
    if (event.button === 0) pressPoint.current = { x: event.clientX, y: event.clientY };
    handlers.keepPressFromFrame(event);
  };
  const onTouchStartCapture = (event: ReactTouchEvent<HTMLElement>) => {
    const touch = event.touches[0];
    pressPoint.current = touch && event.touches.length === 1 ? { x: touch.clientX, y: touch.clientY } : undefined;
    handlers.keepPressFromFrame(event);
  };
  const onMouseUpCapture = (event: ReactMouseEvent<HTMLElement>) => {
    if (event.button === 0) handlers.onRelease({ x: event.clientX, y: event.clientY });
  };
  const onTouchEndCapture = (event: ReactTouchEvent<HTMLElement>) => {
    const touch = event.changedTouches[0];
    if (touch && event.touches.length === 0) handlers.onRelease({ x: touch.clientX, y: touch.clientY });
  };

  const tooltipWire = tooltip ? graph.edges.find((wire) => wire.id === tooltip.id) : undefined;
  const stageClass = `stage tool-${tool}${display.legend.length > 0 ? " has-wire-legend" : ""}`;

  return (
    <section
      className={stageClass}
      data-idle-scrollers={idleScrollers ? "" : undefined}
      aria-label={translate("节点画布")}
      ref={setStage}
      onPointerDownCapture={onPointerDownCapture}
      onMouseDownCapture={onMouseDownCapture}
      onTouchStartCapture={onTouchStartCapture}
      onMouseUpCapture={onMouseUpCapture}
      onTouchEndCapture={onTouchEndCapture}
      onKeyDownCapture={onKeyDownCapture}
      onContextMenu={onContextMenu}
      onPointerMove={handlers.hoverDrawnWire}
      onPointerLeave={handlers.leaveDrawnWires}
      onClickCapture={handlers.clickDrawnWireOverFrame}
      onDoubleClickCapture={handlers.insertIntoDrawnWire}
    >
      <WireMarkerDefs prefix={markerPrefix} />
      <CardCullingContext.Provider value={culling}>
        <ReactFlow<CanvasNode, Edge>
          colorMode="dark"
          onlyRenderVisibleElements={nearOnly}
          nodes={surfaceNodes}
          edges={flowWires as Edge[]}
          nodeTypes={canvasNodeTypes}
          edgeTypes={canvasEdgeTypes}
          minZoom={minZoom}
          maxZoom={maxZoom}
          defaultViewport={mount.viewport}
          fitView={mount.fit}
          fitViewOptions={fitViewOptions}
          selectionOnDrag={!compact && tool === "pointer"}
          selectionMode={"partial" as never}
          multiSelectionKeyCode={multiSelectionKeys}
          panOnDrag={compact || tool === "hand" ? panWithPrimary : panWithMiddle}
          panActivationKeyCode={null}
          selectNodesOnDrag={!compactPointer}
          nodeDragThreshold={3}
          connectionDragThreshold={4}
          zoomOnScroll
          zoomOnPinch
          zoomOnDoubleClick={false}
          deleteKeyCode={null}
          elevateNodesOnSelect={false}
          zIndexMode="manual"
          connectOnClick
          connectionLineComponent={connectionLine}
          connectionLineStyle={connectionLineStyle}
          isValidConnection={isValidConnection}
          ariaLabelConfig={ariaLabelConfig}
          onNodesChange={handlers.onNodesChange}
          onEdgesChange={handlers.onEdgesChange}
          onConnect={handlers.onConnect}
          onNodeDragStart={handlers.onNodeDragStart}
          onNodeDrag={handlers.onNodeDrag}
          onNodeDragStop={handlers.onNodeDragStop}
          onSelectionStart={handlers.onSelectionStart}
          onSelectionEnd={handlers.onSelectionEnd}
          onNodeClick={handlers.onNodeClick}
          onNodeDoubleClick={handlers.onNodeDoubleClick}
          onEdgeClick={handlers.onEdgeClick}
          onEdgeDoubleClick={handlers.onEdgeDoubleClick}
          onEdgeMouseEnter={handlers.showTooltip}
          onEdgeMouseMove={handlers.showTooltip}
          onEdgeMouseLeave={handlers.hideTooltip}
          onPaneClick={handlers.onPaneClick}
          onClickConnectStart={handlers.onClickConnectStart}
          onClickConnectEnd={handlers.onClickConnectEnd}
          onInit={handlers.onInit}
          onMoveStart={handlers.hideTooltip}
          onMoveEnd={handlers.onMoveEnd}
        >
          {guides && <DragGuidesOverlay guides={guides} />}
          <CanvasBackground />
          <FarShapeLayer wires={fed ? display.edges : bareWires} dragging={isDragging} hovered={tooltip?.id} />
          <ViewControls canFocusSelection={props.canFocusSelection} onFocusSelection={props.onFocusSelection} />
          {display.legend.length > 0 && <WireLegend types={display.legend} compact={compact} />}
          <CanvasMinimap compact={compact} />
          {pending && <ConnectHint pending={pending} onCancel={handlers.cancelConnection} />}
          {!display.anyShown && <CanvasEmptyHint />}
        </ReactFlow>
      </CardCullingContext.Provider>
      <CanvasToolbar
        tool={tool}
        compact={compact}
        focus={props.focus}
        searchOpen={props.searchOpen}
        inspectorVisible={props.inspectorVisible}
        canUndo={props.canUndo}
        canRedo={props.canRedo}
        wireArrow={props.wireArrow}
        canPack={props.canPack}
        hasSelection={props.hasSelection}
        onOpenPanel={props.onOpenPanel}
        onTool={props.onTool}
        onUndo={props.onUndo}
        onRedo={props.onRedo}
        onWireArrow={props.onWireArrow}
        onAddGroup={props.onAddGroup}
        onPack={props.onPack}
        onRemove={props.onRemove}
        onSearch={props.onSearch}
        onToggleInspector={props.onToggleInspector}
        onFocus={props.onFocus}
      />
      {tooltip && <WireTooltip tooltip={tooltip} byId={display.byId} wire={tooltipWire} />}
    </section>
  );
}
