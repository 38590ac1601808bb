// Commands that add, connect, group, pack, delete and edit nodes on the
// shown canvas, and turn a node into a preset.
import {
  addCustomColor,
  addTooDeepMessage,
  appendPort,
  builtinDefinitions,
  connectWire,
  deselected,
  duplicatePortNameMessage,
  editPort,
  fitsProjectFile,
  groupSelectedNodes,
  insertDotIntoWire,
  instantiateDefinition,
  isPortNameTaken,
  isTitleTaken,
  duplicateTitleMessage,
  localizeBuiltin,
  movePort,
  newId,
  nodeSize,
  packSelectedNodes,
  packTooDeepMessage,
  removeCustomColor,
  removeSelection,
  setCollapsed,
  setFrameMember,
  setSelection,
  setWireArrows,
  templateFromNode,
  updateAtLocation,
  updateFrameData,
  updateTaskData,
  type ArrowStyle,
  type FrameData,
  type Graph,
  type GraphNode,
  type NodeDefinition,
  type Point,
  type PortPatch,
  type PortSide,
  type TaskNode,
  type TaskNodeData,
  type EditGroup,
} from "../../document";
import { telemetry } from "../../telemetry/telemetry";
import type { AppContext } from "./context";
import type { DocumentCommands } from "./documentCommands";
import { findFreeSlot } from "./placement";
import { isBuiltinDefinition, moveTemplatesToGroup } from "../../library";
import { isNearStageEdge, placeAtViewCenter, stageSize } from "./viewGeometry";

export type AddableDefinition = NodeDefinition & { id?: string };
export type TaskUpdate = Partial<TaskNodeData> | ((data: TaskNodeData) => Partial<TaskNodeData>);
export interface PortConnection {
  source: string;
  target: string;
  sourceHandle?: string | null;
  targetHandle?: string | null;
}

/** Packed nodes deep enough that a plain node placed inside may take the file to its nesting limit. */
const deepCanvas = 24;

/** The size of the empty group made when nothing is selected. */
export const emptyGroupSize = { width: 272, height: 146 } as const;
/** The view follows an added node over this many milliseconds; the compact layout keeps at least this zoom. */
export const revealDuration = 180;
export const compactRevealZoom = 0.75;

const kindFeatures: Partial<Record<NodeDefinition["kind"], string>> = { image: "node.image", table: "node.table", comment: "node.comment" };

/** Whether every value of the patch is already the node's. */
function changesNothing(patch: object, data: object): boolean {
  const current = data as Record<string, unknown>;
  return Object.entries(patch).every(([key, value]) => Object.is(current[key], value));
}

const withNodes = <G extends Graph>(graph: G, nodes: GraphNode[]): G => (nodes === graph.nodes ? graph : { ...graph, nodes });

export function createNodeCommands(context: AppContext, documents: DocumentCommands) {
  const { store, refs, derive } = context;
  const { updateProject, updateActiveGraph } = documents;
  const closePanel = () => store.set((state) => (state.panel === null ? state : { ...state, panel: null }));

  /** Brings an added node into view when it lies near the stage's edges, or always in the compact layout. */
  const revealAdded = (node: TaskNode, size: { width: number; height: number }) => {
    const instance = refs.canvas.current;
    const stage = stageSize(refs);
    if (!instance || !stage) return;
    const viewport = instance.getViewport();
    const compact = refs.compact.current;
    if (!compact && !isNearStageEdge({ ...node.position, ...size }, viewport, stage)) return;
    const zoom = compact ? Math.max(viewport.zoom, compactRevealZoom) : viewport.zoom;
    void instance.setCenter(node.position.x + size.width / 2, node.position.y + size.height / 2, { zoom, duration: revealDuration });
  };

  /**
   * Adds a node made from the definition, centred on the point or at the
   * first free place near the view centre; a Dot may go straight into a wire.
   * Returns the node, or nothing when it was not added.
   */
  const addNode = (definition: AddableDefinition, point?: Point, dotWire?: string, group?: EditGroup): TaskNode | undefined => {
    const view = derive(store.get());
    if (!view.tabs.active) return undefined;
    telemetry.feature(kindFeatures[definition.kind] ?? "node.add");
    let node = instantiateDefinition(definition, { x: 0, y: 0 });
    if (definition.id !== undefined && !isBuiltinDefinition(definition)) node = { ...node, data: { ...node.data, templateId: definition.id } };
    const size = nodeSize(node);
    const position = point
      ? { x: Math.round(point.x - size.width / 2), y: Math.round(point.y - size.height / 2) }
      : findFreeSlot(view.activeGraph, placeAtViewCenter(refs, size.width, size.height), size);
    const placed: TaskNode = { ...node, position, selected: true };
    // A packed preset or a table brings levels of its own into the file, and
    // deep inside packed nodes any node may reach the limit; elsewhere a node
    // is far from it and the project is not measured.
    const nests = node.data.subgraph !== undefined || node.data.table !== undefined || view.tabs.active.path.length >= deepCanvas;
    const project = store.get().document.project;
    if (nests && !fitsProjectFile(updateAtLocation(project, view.tabs.active, (graph) => ({ ...graph, nodes: [...graph.nodes, placed] })))) {
      documents.notifyError(new Error(addTooDeepMessage));
      return undefined;
    }
    const linkId = dotWire === undefined ? undefined : newId("link");
    let added = false;
    updateActiveGraph(
      (graph) => {
        const cleared = setSelection(graph, [], []);
        let next: Graph = { ...cleared, nodes: [...cleared.nodes, placed] };
        if (dotWire !== undefined && linkId !== undefined) {
          const wired = insertDotIntoWire(next, placed.id, dotWire, linkId);
          if (wired === next) return graph;
          next = wired;
        }
        added = true;
        return next;
      },
      true,
      group,
    );
    closePanel();
    if (!added) return undefined;
    if (!point) revealAdded(placed, size);
    return placed;
  };

  /** A double-click on a wire puts a Dot there. */
  const insertDot = (wireId: string, clientPoint: Point) => {
    const instance = refs.canvas.current;
    if (!instance) return;
    const dot = builtinDefinitions.find((definition) => definition.id === "dot" && definition.kind === "dot");
    if (!dot) return;
    addNode(localizeBuiltin(dot), instance.screenToFlowPosition(clientPoint), wireId);
  };

  const groupSelection = () => {
    telemetry.feature("group");
    const at = placeAtViewCenter(refs, emptyGroupSize.width, emptyGroupSize.height);
    updateActiveGraph((graph) => ({ nodes: groupSelectedNodes(graph.nodes, at), edges: graph.edges.map(deselected) }));
    if (refs.compact.current) store.set((state) => ({ ...state, panel: "inspector" }));
  };

  const packSelection = () => {
    telemetry.feature("pack");
    const state = store.get();
    const derived = derive(state);
    if (!derived.selection.canPack) return;
    // A pack nests the packed nodes a few levels deeper in the file; one that
    // would make the project unsaveable is refused before anything changes.
    const id = newId("node");
    const active = derived.tabs.active;
    if (active && !fitsProjectFile(updateAtLocation(state.document.project, active, (graph) => packSelectedNodes(graph, id)))) {
      documents.notifyError(new Error(packTooDeepMessage));
      return;
    }
    updateActiveGraph((graph) => packSelectedNodes(graph, id));
    closePanel();
  };

  const connectPorts = (connection: PortConnection) => {
    telemetry.feature("connect");
    if (!connection.sourceHandle || !connection.targetHandle) return;
    const wire = {
      id: newId("link"),
      source: connection.source,
      target: connection.target,
      sourceHandle: connection.sourceHandle,
      targetHandle: connection.targetHandle,
      arrow: store.get().wireArrow,
    };
    updateActiveGraph((graph) => connectWire(graph, wire));
  };

  const deleteSelection = () => {
    if (!derive(store.get()).selection.canDelete) return;
    updateActiveGraph((graph) => removeSelection(graph));
  };

  const changePort = (nodeId: string, side: PortSide, portId: string, patch: PortPatch | null) => {
    if (patch?.name !== undefined) {
      const node = derive(store.get()).activeGraph.nodes.find((item) => item.id === nodeId);
      if (node?.type === "task" && isPortNameTaken(node.data[side], patch.name, portId)) {
        documents.setToast({ message: duplicatePortNameMessage(side), error: true });
        return;
      }
    }
    updateActiveGraph((graph) => editPort(graph, nodeId, side, portId, patch));
  };

  const addPort = (nodeId: string, side: PortSide) =>
    updateActiveGraph((graph) => appendPort(graph, nodeId, side, { id: newId("port"), type: "int" }));

  /** Edits a task node's data; a patch that changes nothing is no edit. */
  const updateTask = (nodeId: string, update: TaskUpdate, group?: EditGroup) =>
    updateActiveGraph(
      (graph) => {
        const node = graph.nodes.find((item) => item.id === nodeId);
        if (node?.type !== "task") return graph;
        const patch = typeof update === "function" ? update(node.data) : update;
        if (changesNothing(patch, node.data)) return graph;
        return updateTaskData(graph, nodeId, patch);
      },
      true,
      group,
    );

  const updateFrame = (frameId: string, patch: Partial<FrameData>, group?: EditGroup) =>
    updateActiveGraph(
      (graph) => {
        const frame = graph.nodes.find((item) => item.id === frameId);
        if (frame?.type !== "frame" || changesNothing(patch, frame.data)) return graph;
        return updateFrameData(graph, frameId, patch);
      },
      true,
      group,
    );

  /**
   * Adds a definition to the project's presets (in a library folder, the top
   * level unless told) and links the node it was made from to it. Throws the
   * duplicate-title message when the title is taken.
   */
  const createPreset = (definition: NodeDefinition & { id: string }, folder = "", fromNode?: TaskNode) => {
    telemetry.feature("library.create");
    const state = store.get();
    const project = state.document.project;
    if (isTitleTaken(definition.title, project.templates)) throw new Error(duplicateTitleMessage);
    const placed = moveTemplatesToGroup({ ...project, templates: [...project.templates, definition] }, new Set([definition.id]), folder);
    const active = derive(state).tabs.active;
    updateProject((current) => {
      let next = { ...current, templates: placed.templates, libraryGroups: placed.libraryGroups };
      if (fromNode && active) next = updateAtLocation(next, active, (graph) => updateTaskData(graph, fromNode.id, { templateId: definition.id }));
      return next;
    });
    documents.notify("已添加到项目节点库");
  };

  const savePresetFromNode = (node: TaskNode) => {
    if (node.data.boundary !== undefined || !derive(store.get()).tabs.active) return;
    try {
      createPreset(templateFromNode(node), "", node);
    } catch (error) {
      documents.notifyError(error);
    }
  };

  return {
    addNode,
    insertDot,
    groupSelection,
    packSelection,
    connectPorts,
    deleteSelection,
    changePort,
    addPort,
    updateTask,
    updateFrame,
    createPreset,
    savePresetFromNode,
    collapse: (nodeId: string) => updateActiveGraph((graph) => setCollapsed(graph, nodeId)),
    reorderPort: (nodeId: string, side: PortSide, portId: string, index: number) =>
      updateActiveGraph((graph) => movePort(graph, nodeId, side, portId, index)),
    renamePort: (nodeId: string, side: PortSide, portId: string, name: string) => changePort(nodeId, side, portId, { name }),
    setFrameMember: (frameId: string, memberId: string, add: boolean) =>
      updateActiveGraph((graph) => withNodes(graph, setFrameMember(graph.nodes, frameId, memberId, add))),
    setWireArrows: (wireIds: string[], arrow: ArrowStyle) => updateActiveGraph((graph) => setWireArrows(graph, wireIds, arrow)),
    addColor: (color: string) => updateProject((project) => addCustomColor(project, color)),
    removeColor: (color: string) => updateProject((project) => removeCustomColor(project, color)),
  };
}

export type NodeCommands = ReturnType<typeof createNodeCommands>;
