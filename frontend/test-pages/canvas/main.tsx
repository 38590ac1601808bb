// The canvas test page: owns a project whose main canvas is shown, answers
// the canvas's callbacks with the document operations and records undo
// steps the way the editor does, so browser tests can drive real gestures.
import { StrictMode, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { applyEdgeChanges, applyNodeChanges, type Edge, type EdgeChange, type NodeChange, type ReactFlowInstance } from "@xyflow/react";
import {
  builtinDefinitions,
  connectWire,
  createHistory,
  dropIntoFrames,
  editPort,
  fitFrames,
  groupSelectedNodes,
  insertDotIntoWire,
  instantiateDefinition,
  isPortNameTaken,
  movePort,
  newId,
  newProject,
  packableNodes,
  packSelectedNodes,
  recordHistory,
  removeSelection,
  setCollapsed,
  setSelection,
  takeHistoryStep,
  updateFrameData,
  updateTaskData,
  duplicatePortNameMessage,
  type ArrowStyle,
  type EditGroup,
  type EditHistory,
  type Graph,
  type GraphNode,
  type Project,
  type TaskNodeData,
} from "../../src/document";
import { NodeCanvas, type CanvasTool, type TaskUpdate } from "../../src/canvas/NodeCanvas";
import { shapeNodes } from "../../src/canvas/farShapes";
import type { CanvasNode } from "../../src/canvas/cardData";
import { setLanguage, translateMessage } from "../../src/shell/i18n";
import { buildGraph, generatedSpec, showcase, type GraphSpec } from "./fixtures";
import "../../src/canvas/widgets/widgets.css";
import "./theme.css";

const params = new URLSearchParams(location.search);
setLanguage(params.get("lang") === "zh-CN" ? "zh-CN" : "en");
// The benchmarks measure a canvas of any size zoomed out drawn either way:
// "full" never draws its cards as shapes, "shapes" always does below 30 %.
if (params.get("drawing") === "full") Object.assign(shapeNodes, { enter: Infinity, leave: Infinity });
if (params.get("drawing") === "shapes") Object.assign(shapeNodes, { enter: 0, leave: 0 });

interface CallRecord {
  name: string;
  args: unknown[];
}

interface HarnessState {
  project: Project;
  history: EditHistory;
  /** Bumped to mount a fresh canvas (a new document). */
  generation: number;
}

declare global {
  interface Window {
    harness: {
      graph: () => Graph;
      load: (spec: GraphSpec | Graph) => void;
      generated: (nodes: number, wires: number, frames: number) => GraphSpec;
      calls: CallRecord[];
      undoSteps: () => number;
      revision: () => number;
      instance: () => ReactFlowInstance<CanvasNode, Edge> | undefined;
      setTool: (tool: CanvasTool) => void;
      setCompact: (compact: boolean) => void;
      setWireArrow: (arrow: ArrowStyle) => void;
      setCut: (ids: string[] | undefined) => void;
      notices: string[];
    };
  }
}

function initialGraph(): Graph {
  const name = params.get("fixture") ?? "showcase";
  if (name === "empty") return { nodes: [], edges: [] };
  if (name === "generated") {
    const number = (key: string, fallback: number) => Number(params.get(key) ?? fallback);
    const graph = buildGraph(generatedSpec(number("nodes", 2000), number("wires", 1500), number("frames", 40)));
    // The view's zoom (0.5 unless given): the benchmarks also drag zoomed out to the smallest zoom.
    return { ...graph, viewport: { x: 40, y: 80, zoom: number("zoom", 0.5) } };
  }
  return buildGraph(showcase);
}

function projectWith(graph: Graph): Project {
  const project = { ...newProject(), nodes: graph.nodes, edges: graph.edges } as Project;
  if (graph.viewport) project.viewport = graph.viewport;
  return project;
}

const dotDefinition = builtinDefinitions.find((definition) => definition.kind === "dot")!;

function CanvasPage() {
  const [state, setState] = useState<HarnessState>(() => ({ project: projectWith(initialGraph()), history: createHistory(), generation: 0 }));
  const [tool, setTool] = useState<CanvasTool>(params.get("tool") === "hand" ? "hand" : "pointer");
  const [compact, setCompact] = useState(params.get("compact") === "1");
  const [wireArrow, setWireArrow] = useState<ArrowStyle>("forward");
  const [notice, setNotice] = useState<string | undefined>(undefined);
  const [cutNodes, setCutNodes] = useState<ReadonlySet<string> | undefined>(undefined);
  const instance = useRef<ReactFlowInstance<CanvasNode, Edge> | undefined>(undefined);
  const stageRef = useRef<HTMLElement | null>(null);
  const drag = useRef<{ transfer: boolean; group: EditGroup } | undefined>(undefined);
  const gesture = useRef<EditGroup | undefined>(undefined);
  const calls = useRef<CallRecord[]>([]);
  const notices = useRef<string[]>([]);
  const latest = useRef(state);
  latest.current = state;

  /** One edit of the shown graph; recorded edits make undo steps, others only change the view. */
  const edit = useCallback((change: (graph: Project) => Project, recorded: boolean, group?: EditGroup) => {
    setState((current) => {
      const project = change(current.project);
      if (project === current.project) return current;
      const history = recorded ? recordHistory(current.history, current.project, group) : current.history;
      return { ...current, project, history };
    });
  }, []);

  const log = (name: string) => (...args: unknown[]) => {
    calls.current.push({ name, args });
  };

  // A press on a resize handle or a table track makes one undo step of its whole gesture.
  useEffect(() => {
    const onDown = (event: PointerEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      if (target?.closest(".frame-resize-handle, .table-track")) gesture.current = {};
    };
    const onUp = () => {
      gesture.current = undefined;
    };
    window.addEventListener("pointerdown", onDown, true);
    window.addEventListener("pointerup", onUp, true);
    window.addEventListener("pointercancel", onUp, true);
    return () => {
      window.removeEventListener("pointerdown", onDown, true);
      window.removeEventListener("pointerup", onUp, true);
      window.removeEventListener("pointercancel", onUp, true);
    };
  }, []);

  useEffect(() => {
    window.harness = {
      graph: () => latest.current.project,
      load: (spec) => {
        const graph = "edges" in spec && !("wires" in spec) && (spec.nodes[0] === undefined || "data" in spec.nodes[0]) ? (spec as Graph) : buildGraph(spec as GraphSpec);
        setState((current) => ({ project: projectWith(graph), history: createHistory(), generation: current.generation + 1 }));
      },
      generated: generatedSpec,
      calls: calls.current,
      undoSteps: () => latest.current.history.undo.length,
      revision: () => latest.current.history.revision,
      instance: () => instance.current,
      setTool,
      setCompact,
      setWireArrow,
      setCut: (ids) => setCutNodes(ids ? new Set(ids) : undefined),
      notices: notices.current,
    };
    document.body.dataset.ready = "true";
  }, []);

  const callbacks = useMemo(() => {
    const nodesOf = (project: Project, nodes: GraphNode[]): Project => (nodes === project.nodes ? project : { ...project, nodes });
    return {
      onNodesChange: (changes: NodeChange<CanvasNode>[]) => {
        if (changes.length === 0) return;
        let recorded = false;
        let resized = false;
        let moved = false;
        for (const change of changes) {
          if (change.type === "position" && change.position) {
            recorded = true;
            moved = true;
          }
          if (change.type === "dimensions" && change.resizing && change.setAttributes) {
            recorded = true;
            resized = true;
          }
        }
        const group = drag.current?.group ?? gesture.current;
        edit(
          (project) => {
            let nodes = applyNodeChanges(changes as NodeChange[], project.nodes as never) as unknown as GraphNode[];
            if (resized) {
              const sizes = new Map<string, { width: number; height: number }>();
              for (const change of changes) {
                if (change.type === "dimensions" && change.resizing && change.setAttributes && change.dimensions) sizes.set(change.id, change.dimensions);
              }
              nodes = nodes.map((node) => {
                const size = sizes.get(node.id);
                if (!size) return node;
                if (node.type === "frame") return { ...node, width: size.width, height: size.height, data: { ...node.data, manualSize: true } };
                const key = ({ comment: "commentSize", image: "imageSize", table: "tableSize" } as const)[node.data.kind as "comment"];
                return key ? { ...node, data: { ...node.data, [key]: { width: size.width, height: size.height } } } : node;
              });
            }
            if (resized || (moved && !drag.current)) nodes = fitFrames(nodes);
            return nodesOf(project, nodes);
          },
          recorded,
          group,
        );
      },
      onEdgesChange: (changes: EdgeChange[]) =>
        edit((project) => ({ ...project, edges: applyEdgeChanges(changes, project.edges as never) as never }), false),
      onConnect: (connection: { source: string; target: string; sourceHandle?: string | null; targetHandle?: string | null }) => {
        if (!connection.sourceHandle || !connection.targetHandle) return;
        const wire = {
          id: newId("link"),
          source: connection.source,
          target: connection.target,
          sourceHandle: connection.sourceHandle,
          targetHandle: connection.targetHandle,
          arrow: latestArrow.current,
        };
        edit((project) => connectWire(project, wire), true);
      },
      onDragStart: (alt: boolean) => {
        drag.current = { transfer: alt, group: {} };
      },
      onDrag: (alt: boolean) => {
        if (!drag.current) return;
        drag.current.transfer = drag.current.transfer || alt;
        if (!alt) edit((project) => nodesOf(project, fitFrames(project.nodes, { preview: true })), false);
      },
      onDragStop: (alt: boolean, ids: Set<string>, dot?: { dotId: string; wireId: string }) => {
        const session = drag.current;
        drag.current = undefined;
        calls.current.push({ name: "onDragStop", args: [alt, [...ids], dot] });
        edit(
          (project) => {
            const transfer = alt || session?.transfer === true;
            let next = nodesOf(project, transfer ? dropIntoFrames(project.nodes, ids) : fitFrames(project.nodes));
            if (dot) next = insertDotIntoWire(next, dot.dotId, dot.wireId, newId("link"));
            return next;
          },
          true,
          session?.group,
        );
      },
      onCollapse: (id: string) => edit((project) => setCollapsed(project, id), true),
      onPortReorder: (id: string, side: "inputs" | "outputs", portId: string, index: number) => {
        calls.current.push({ name: "onPortReorder", args: [id, side, portId, index] });
        edit((project) => movePort(project, id, side, portId, index), true);
      },
      onTaskUpdate: (id: string, patch: TaskUpdate) => {
        const current = latest.current.project.nodes.find((node) => node.id === id);
        if (current?.type !== "task") return;
        const resolved = typeof patch === "function" ? patch(current.data) : patch;
        // An edit that changes nothing makes no undo step.
        if (Object.keys(resolved).length === 0) return;
        edit((project) => updateTaskData(project, id, resolved as Partial<TaskNodeData>), true, gesture.current);
      },
      onPortRename: (id: string, side: "inputs" | "outputs", portId: string, name: string) => {
        const node = latest.current.project.nodes.find((item) => item.id === id);
        if (node?.type === "task" && isPortNameTaken(node.data[side], name, portId)) {
          const message = translateMessage(duplicatePortNameMessage(side));
          notices.current.push(message);
          setNotice(message);
          return;
        }
        edit((project) => editPort(project, id, side, portId, { name }), true);
      },
      onFrameUpdate: (id: string, patch: { title: string }) => edit((project) => updateFrameData(project, id, patch), true),
      onSelectWires: (ids: Set<string>) => {
        calls.current.push({ name: "onSelectWires", args: [[...ids]] });
        edit((project) => setSelection(project, [], ids), false);
      },
      onInsertDot: (wireId: string, point: { x: number; y: number }) => {
        const flow = instance.current;
        if (!flow) return;
        const at = flow.screenToFlowPosition(point);
        const dot = instantiateDefinition(dotDefinition, { x: Math.round(at.x - 12), y: Math.round(at.y - 12) });
        edit((project) => {
          const cleared = setSelection(project, [], []);
          const added = { ...cleared, nodes: [...cleared.nodes, { ...dot, selected: true }] };
          const next = insertDotIntoWire(added, dot.id, wireId, newId("link"));
          return next === added ? project : next;
        }, true);
      },
      onMobileSelect: (id: string) =>
        edit((project) => {
          const selected = project.nodes.filter((node) => node.selected && node.id !== id).map((node) => node.id);
          const node = project.nodes.find((item) => item.id === id);
          if (node && !node.selected) selected.push(id);
          return setSelection(project, selected, []);
        }, false),
      onClearSelection: () => edit((project) => setSelection(project, [], []), false),
      onInspect: log("onInspect"),
      onViewport: (viewport: { x: number; y: number; zoom: number }) => edit((project) => ({ ...project, viewport }), false),
      onReady: (flow: ReactFlowInstance<CanvasNode, Edge>) => {
        instance.current = flow;
      },
      onAddGroup: () => edit((project) => nodesOf(project, groupSelectedNodes(project.nodes, { x: 40, y: 40 })), true),
      onPack: () => edit((project) => packSelectedNodes(project), true),
      onRemove: () => edit((project) => removeSelection(project), true),
      onUndo: () =>
        setState((current) => {
          const step = takeHistoryStep(current.history, current.project, "undo");
          return step ? { ...current, project: step.project, history: step.history } : current;
        }),
      onRedo: () =>
        setState((current) => {
          const step = takeHistoryStep(current.history, current.project, "redo");
          return step ? { ...current, project: step.project, history: step.history } : current;
        }),
      onContextMenu: (event: React.MouseEvent) => {
        event.preventDefault();
        calls.current.push({ name: "onContextMenu", args: [event.clientX, event.clientY] });
      },
      onSearch: log("onSearch"),
      onOpenPanel: log("onOpenPanel"),
      onToggleInspector: log("onToggleInspector"),
      onFocus: log("onFocus"),
      onFocusSelection: log("onFocusSelection"),
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [edit]);

  const latestArrow = useRef(wireArrow);
  latestArrow.current = wireArrow;

  const graph = state.project;
  const hasSelection = graph.nodes.some((node) => node.selected) || graph.edges.some((wire) => wire.selected);
  const canPack = useMemo(() => packableNodes(graph.nodes).length >= 2, [graph.nodes]);
  const unsaved = useMemo(() => new Set(["t-params"]), []);

  return (
    <div className="canvas-page">
      <NodeCanvas
        key={state.generation}
        graph={graph}
        unsavedTemplates={unsaved}
        cutNodes={cutNodes}
        stageRef={stageRef}
        compact={compact}
        focus={false}
        searchOpen={false}
        tool={tool}
        onTool={setTool}
        inspectorVisible
        canFocusSelection={hasSelection}
        canUndo={state.history.undo.length > 0}
        canRedo={state.history.redo.length > 0}
        wireArrow={wireArrow}
        onWireArrow={setWireArrow}
        canPack={canPack}
        hasSelection={hasSelection}
        {...callbacks}
      />
      {notice && (
        <div className="page-notice" role="alert">
          {notice}
        </div>
      )}
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <CanvasPage />
  </StrictMode>,
);
