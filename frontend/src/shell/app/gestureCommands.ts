// What the canvas reports while the user works on it: node and wire changes,
// drags, selections, the viewport and the canvas being ready.
import { applyEdgeChanges, type EdgeChange, type NodeChange } from "@xyflow/react";
import {
  dropIntoFrames,
  fitFrames,
  insertDotIntoWire,
  newId,
  setSelection,
  type Graph,
  type GraphNode,
  type Viewport,
} from "../../document";
import { telemetry } from "../../telemetry/telemetry";
import type { AppContext, CanvasInstance } from "./context";
import type { DocumentCommands } from "./documentCommands";
import type { CanvasCommands } from "./canvasCommands";
import { applyCanvasNodeChanges, summarizeNodeChanges } from "./nodeChanges";

export interface DotDrop {
  dotId: string;
  wireId: string;
}

const withNodes = <G extends Graph>(graph: G, nodes: GraphNode[]): G => (nodes === graph.nodes ? graph : { ...graph, nodes });

export function createGestureCommands(context: AppContext, documents: DocumentCommands, canvases: CanvasCommands) {
  const { store, refs, derive } = context;
  const { updateActiveGraph } = documents;

  const onNodesChange = (changes: NodeChange[]) => {
    if (changes.length === 0) return;
    const drag = refs.drag.current;
    const summary = summarizeNodeChanges(changes);
    updateActiveGraph((graph) => applyCanvasNodeChanges(graph, changes, drag !== null), summary.recorded, drag?.group);
    if (drag && summary.dragEnded) {
      // A drag whose drop was never reported still ends, and its frames settle.
      window.setTimeout(() => {
        if (refs.drag.current !== drag) return;
        refs.drag.current = null;
        updateActiveGraph((graph) => withNodes(graph, fitFrames(graph.nodes)), false);
      }, 0);
    }
  };

  const onDragStart = (alt: boolean) => {
    refs.drag.current = { transfer: alt, group: {} };
  };

  const onDrag = (alt: boolean) => {
    const drag = refs.drag.current;
    if (drag) drag.transfer = drag.transfer || alt;
    if (!alt) updateActiveGraph((graph) => withNodes(graph, fitFrames(graph.nodes, { preview: true })), false);
  };

  const onDragStop = (alt: boolean, draggedIds: Set<string>, dotDrop: DotDrop | undefined) => {
    telemetry.feature("drag");
    const drag = refs.drag.current;
    refs.drag.current = null;
    const linkId = dotDrop ? newId("link") : undefined;
    const transfer = alt || drag?.transfer === true;
    updateActiveGraph(
      (graph) => {
        let next = withNodes(graph, transfer ? dropIntoFrames(graph.nodes, draggedIds) : fitFrames(graph.nodes));
        if (dotDrop && linkId) next = insertDotIntoWire(next, dotDrop.dotId, dotDrop.wireId, linkId);
        return next;
      },
      true,
      drag?.group,
    );
  };

  const selectOnly = (nodeIds: Iterable<string>, wireIds: Iterable<string>) =>
    updateActiveGraph((graph) => setSelection(graph, nodeIds, wireIds), false);

  const onInspect = (nodeId: string) => {
    const graph = derive(store.get()).activeGraph;
    const node = graph.nodes.find((item) => item.id === nodeId);
    if (node?.type === "task" && node.data.subgraph !== undefined) {
      canvases.openNestedCanvas(nodeId);
      return;
    }
    selectOnly([nodeId], []);
    if (refs.compact.current) store.set((state) => ({ ...state, panel: "inspector" }));
    else if (store.get().fullScreen) store.set((state) => (state.inspectorVisible ? state : { ...state, inspectorVisible: true }));
  };

  return {
    onNodesChange,
    onDragStart,
    onDrag,
    onDragStop,
    onEdgesChange: (changes: EdgeChange[]) =>
      updateActiveGraph((graph) => ({ ...graph, edges: applyEdgeChanges(changes, graph.edges as never) as unknown as Graph["edges"] }), false),
    onSelectWires: (wireIds: Set<string>) => selectOnly([], wireIds),
    onMobileSelect: (nodeId: string) =>
      updateActiveGraph((graph) => {
        const nodes = new Set(graph.nodes.filter((node) => node.selected).map((node) => node.id));
        if (nodes.has(nodeId)) nodes.delete(nodeId);
        else nodes.add(nodeId);
        const wires = graph.edges.filter((wire) => wire.selected).map((wire) => wire.id);
        return setSelection(graph, nodes, wires);
      }, false),
    onClearSelection: () => selectOnly([], []),
    onInspect,
    onViewport: (viewport: Viewport) =>
      updateActiveGraph((graph) => {
        const stored = graph.viewport;
        if (stored && stored.x === viewport.x && stored.y === viewport.y && stored.zoom === viewport.zoom) return graph;
        return { viewport: { x: viewport.x, y: viewport.y, zoom: viewport.zoom } };
      }, false),
    onReady: (instance: CanvasInstance) => {
      refs.canvas.current = instance;
      canvases.tryReveal();
    },
  };
}

export type GestureCommands = ReturnType<typeof createGestureCommands>;
