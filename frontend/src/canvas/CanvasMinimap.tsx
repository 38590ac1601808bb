// The minimap: React Flow's minimap panel, its panning and zooming (React
// Flow's own minimap behaviour, XYMinimap) and its look, with the nodes drawn
// as a few paths that are brought up to date after each change to React
// Flow's store. React Flow's own minimap keeps an element and a store
// subscription per node, which a drag over a large graph pays on every
// pointer step.
import { memo, useEffect, useId, useRef, type CSSProperties } from "react";
import { Panel, useStore, useStoreApi, type Node, type ReactFlowState } from "@xyflow/react";
import { XYMinimap, type XYMinimapInstance } from "@xyflow/system";
import { translate } from "../shell/i18n";
import { afterNextFrame, longFrameWait } from "../document/files/pageTurn";
import { lookupRevision, subscribeLookup, type FlowStore } from "./flowInternals";
import { drawMinimap, type MinimapDrawing, type MinimapNodeBox } from "./minimapDrawing";

export const minimapSize = { width: 166, height: 106 } as const;
export const compactMinimapSize = { width: 106, height: 70 } as const;

/**
 * While a drag moves nodes in React Flow's lookup alone, the minimap is drawn
 * at most this often (ms), and once more after the last move: each drawing
 * walks every node, and a drag step moves a card by a fraction of one of
 * the minimap's pixels.
 */
export const minimapMoveGap = 100;

const maskStrokeWidth = 2;
const nodeStrokeWidth = 2;
const frameMix = (color: string, share: number) => `color-mix(in srgb, ${color} ${share}%, #17232b)`;
const colorOf = (node: Node): string => String((node.data as { color?: string }).color ?? "#9ba9bf");
const minimapFill = (node: Node): string => (node.type === "frame" ? frameMix(colorOf(node), 22) : colorOf(node));
const minimapStroke = (node: Node): string => (node.type === "frame" ? frameMix(colorOf(node), 55) : colorOf(node));
// As React Flow's minimap draws them: sharp in Chromium, smooth elsewhere.
const shapeRendering = typeof window !== "undefined" && "chrome" in window ? "crispEdges" : "geometricPrecision";

type FlowNode = ReactFlowState["nodeLookup"] extends Map<string, infer N> ? N : never;

interface KeptBox {
  /** React Flow's node the box was last taken from: while React Flow keeps the same object, the box stands. */
  node: FlowNode;
  user: Node;
  x: number;
  y: number;
  width: number;
  height: number;
  box: MinimapNodeBox;
}

/** The boxes of the last drawing, in order and by node id. */
interface KeptBoxes {
  order: KeptBox[];
  byId: Map<string, KeptBox>;
}

/**
 * The shown nodes' boxes in flow units, with their colours. A node that has
 * not moved, changed size or changed its data keeps its box object from
 * `kept` (which this brings up to date), so the drawing can reuse its piece;
 * a node React Flow kept as it was, in the same place in the order, is passed
 * over at once.
 */
function nodeBoxes(state: ReactFlowState, kept: KeptBoxes): MinimapNodeBox[] {
  // Made at their full length at once: grown box by box, they cost more than the rest of the walk.
  const boxes = new Array<MinimapNodeBox>(state.nodeLookup.size);
  const order = new Array<KeptBox>(state.nodeLookup.size);
  let count = 0;
  // forEach: the web view's engine walks a map several times faster this way than with for…of.
  state.nodeLookup.forEach((node) => {
    if (node.hidden) return;
    let entry: KeptBox | undefined = kept.order[count];
    if (entry?.node !== node) {
      const user = node.internals.userNode;
      const width = node.measured?.width ?? node.width ?? node.initialWidth ?? 0;
      const height = node.measured?.height ?? node.height ?? node.initialHeight ?? 0;
      const { x, y } = node.internals.positionAbsolute;
      entry = kept.byId.get(node.id);
      if (!entry || entry.user !== user || entry.x !== x || entry.y !== y || entry.width !== width || entry.height !== height) {
        entry = { node, user, x, y, width, height, box: { x, y, width, height, fill: minimapFill(user), stroke: minimapStroke(user) } };
      } else entry = { ...entry, node };
      kept.byId.set(node.id, entry);
    }
    order[count] = entry;
    boxes[count] = entry.box;
    count += 1;
  });
  boxes.length = count;
  order.length = count;
  kept.order = order;
  // Forget the nodes that are gone or hidden.
  if (kept.byId.size > count) kept.byId = new Map(order.map((entry) => [entry.node.id, entry]));
  return boxes;
}

/**
 * Whether a change to the store moved the view alone: React Flow's pan and
 * zoom set the transform and nothing else (its lookup is one map for the
 * store's life, changed in place, so only the node list tells of new nodes).
 */
function onlyViewMoved(state: ReactFlowState, previous: ReactFlowState): boolean {
  return state.transform !== previous.transform && state.nodes === previous.nodes && state.width === previous.width && state.height === previous.height;
}

const interaction = (state: ReactFlowState) => ({ panZoom: state.panZoom, translateExtent: state.translateExtent, width: state.width, height: state.height });
const sameInteraction = (a: ReturnType<typeof interaction>, b: ReturnType<typeof interaction>) =>
  a.panZoom === b.panZoom && a.translateExtent === b.translateExtent && a.width === b.width && a.height === b.height;

export const CanvasMinimap = memo(function CanvasMinimap({ compact }: { compact: boolean }) {
  const size = compact ? compactMinimapSize : minimapSize;
  const store = useStoreApi();
  const svg = useRef<SVGSVGElement>(null);
  const scale = useRef(1);
  const titleId = `minimap-title-${useId().replace(/[^A-Za-z0-9-]/g, "")}`;
  const { panZoom, translateExtent, width, height } = useStore(interaction, sameInteraction);

  // The drawing follows the store (the nodes, their sizes and the view);
  // only what changed is written to the page.
  useEffect(() => {
    const element = svg.current;
    if (!element) return;
    const nodesLayer = element.querySelector<SVGGElement>(".minimap-nodes")!;
    const mask = element.querySelector<SVGPathElement>(".react-flow__minimap-mask")!;
    let drawnMaskWidth: number | undefined;
    const kept: KeptBoxes = { order: [], byId: new Map() };
    // What the paths show (the browser gives colours back in its own notation, so they are not read back).
    let drawn: MinimapDrawing | undefined;
    let drawnAt = -Infinity;
    // The boxes of the last drawing, and whether the store changed since in more than its view.
    let boxes: MinimapNodeBox[] | undefined;
    let nodesChanged = true;
    const draw = () => {
      drawnAt = performance.now();
      const state = store.getState();
      const [tx, ty, zoom] = state.transform;
      const view = { x: -tx / zoom, y: -ty / zoom, width: state.width / zoom, height: state.height / zoom };
      if (nodesChanged || !boxes) boxes = nodeBoxes(state, kept);
      nodesChanged = false;
      const drawing = drawMinimap(boxes, view, size, drawn);
      scale.current = drawing.scale;
      if (element.getAttribute("viewBox") !== drawing.viewBox) element.setAttribute("viewBox", drawing.viewBox);
      if (mask.getAttribute("d") !== drawing.mask) mask.setAttribute("d", drawing.mask);
      const maskWidth = maskStrokeWidth * drawing.scale;
      if (maskWidth !== drawnMaskWidth) {
        drawnMaskWidth = maskWidth;
        element.parentElement?.style.setProperty("--xy-minimap-mask-stroke-width-props", String(maskWidth));
      }
      // Paths are kept in order and reused; only what changed is written.
      const paths = nodesLayer.children;
      drawing.layers.forEach((layer, index) => {
        let path = paths[index] as SVGPathElement | undefined;
        if (!path) {
          path = document.createElementNS("http://www.w3.org/2000/svg", "path");
          path.setAttribute("shape-rendering", shapeRendering);
          path.style.strokeWidth = String(nodeStrokeWidth);
          nodesLayer.appendChild(path);
        }
        const before = drawn?.layers[index];
        if (before === layer) return;
        if (before?.fill !== layer.fill) path.style.fill = layer.fill;
        if (before?.stroke !== layer.stroke) path.style.stroke = layer.stroke;
        if (before?.d !== layer.d) path.setAttribute("d", layer.d);
      });
      while (paths.length > drawing.layers.length) paths[paths.length - 1].remove();
      drawn = drawing;
    };
    // Drawn once the change that set the store is done, before the browser
    // styles and lays out the page for the next frame: written during the
    // frame's own callbacks instead, the drawing would have the browser lay
    // out the whole page a second time in that frame.
    // The first drawing over the nodes goes over every one of them: it is
    // made in a task after the frame that first shows them, with the store's
    // changes until then.
    let queued = true;
    let stopped = false;
    // Whether a frame has been drawn since a wait begun with nodes in the store.
    let framedWithNodes = false;
    const drawnNone = () => kept.order.length === 0 && store.getState().nodeLookup.size > 0;
    const drawAfterFrameWithNodes = () =>
      void afterNextFrame(longFrameWait).then(() => {
        framedWithNodes = true;
        drawQueued();
      });
    const drawQueued = () => {
      if (stopped) return;
      // Nodes that came while an earlier wait was under way are first drawn after a frame that shows them.
      if (drawnNone() && !framedWithNodes) return drawAfterFrameWithNodes();
      queued = false;
      draw();
    };
    if (store.getState().nodeLookup.size > 0) drawAfterFrameWithNodes();
    else void afterNextFrame().then(drawQueued);
    const queue = () => {
      if (queued) return;
      queued = true;
      if (drawnNone()) drawAfterFrameWithNodes();
      else queueMicrotask(drawQueued);
    };
    // Nodes a drag moves in React Flow's lookup without telling the store.
    let later = 0;
    const queueMoves = () => {
      nodesChanged = true;
      const wait = drawnAt + minimapMoveGap - performance.now();
      if (wait <= 0) queue();
      else if (later === 0)
        later = window.setTimeout(() => {
          later = 0;
          queue();
        }, wait);
    };
    // A change that moved the view and nothing else (a pan or zoom step) leaves the nodes' boxes as they were;
    // any other change may have changed a node in React Flow's lookup in place (a measure).
    // A change that only tells of nodes moved in the lookup (a drag holding its steps) is drawn as the quiet moves are.
    const flow = store as unknown as FlowStore;
    let movesSeen = lookupRevision(flow).moves;
    const unsubscribe = store.subscribe((state, previous) => {
      const moves = lookupRevision(flow).moves;
      const moved = moves !== movesSeen;
      movesSeen = moves;
      if (moved && state.nodes === previous.nodes && state.transform === previous.transform) {
        queueMoves();
        return;
      }
      if (!onlyViewMoved(state, previous)) nodesChanged = true;
      queue();
    });
    const unsubscribeMoves = subscribeLookup(flow, queueMoves);
    return () => {
      stopped = true;
      window.clearTimeout(later);
      unsubscribe();
      unsubscribeMoves();
    };
  }, [store, size]);

  // Dragging on the minimap pans the view, scrolling zooms it.
  const minimap = useRef<XYMinimapInstance | undefined>(undefined);
  useEffect(() => {
    if (!svg.current || !panZoom) return;
    const instance = XYMinimap({ domNode: svg.current, panZoom, getTransform: () => store.getState().transform, getViewScale: () => scale.current });
    minimap.current = instance;
    return () => {
      instance.destroy();
      minimap.current = undefined;
    };
  }, [panZoom, store]);
  useEffect(() => {
    minimap.current?.update({ translateExtent, width, height, pannable: true, zoomable: true, zoomStep: 1, inversePan: false });
  }, [panZoom, translateExtent, width, height]);

  const label = translate("画布缩略图");
  return (
    <Panel
      position="bottom-right"
      className="react-flow__minimap"
      data-testid="rf__minimap"
      style={
        {
          width: size.width,
          height: size.height,
          "--xy-minimap-mask-background-color-props": "#111720a6",
          "--xy-minimap-mask-stroke-color-props": "#83dcc8",
        } as CSSProperties
      }
    >
      <svg ref={svg} width={size.width} height={size.height} className="react-flow__minimap-svg" role="img" aria-labelledby={titleId}>
        <title id={titleId}>{label}</title>
        <g className="minimap-nodes" />
        <path className="react-flow__minimap-mask" fillRule="evenodd" pointerEvents="none" />
      </svg>
    </Panel>
  );
});
