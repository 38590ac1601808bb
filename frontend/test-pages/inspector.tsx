// Test page of the inspector panel. It owns a project and answers the
// panel's callbacks with the document model's operations the way the root
// component does: undo steps with edit groups (a pointer drag on a range
// input is one gesture), unchanged edits skipped, refused port names shown
// as a notice. The selection and the location are set through
// window.inspectorPage; what the panel reported is logged there too.
import { StrictMode, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import {
  addCustomColor,
  appendPort,
  blankDefinition,
  createFrame,
  createHistory,
  createTable,
  createTaskNode,
  duplicatePortNameMessage,
  editPort,
  fitFrames,
  graphAtLocation,
  groupSelectedNodes,
  isPortNameTaken,
  newId,
  newProject,
  packSelectedNodes,
  recordHistory,
  removeCustomColor,
  removeSelection,
  setFrameMember,
  setSelection,
  setWireArrows,
  takeHistoryStep,
  updateAtLocation,
  updateFrameData,
  updateTaskData,
  type CanvasLocation,
  type EditGroup,
  type EditHistory,
  type Graph,
  type GraphNode,
  type NodeDefinition,
  type Point,
  type Port,
  type PortType,
  type Project,
  type TaskNode,
  type Wire,
} from "../src/document";
import { InspectorPanel, type InspectorPanelProps } from "../src/canvas/inspector";
import { setLanguage, translate, useLanguage } from "../src/shell/i18n";
import "../src/canvas/widgets/widgets.css";
import "../src/canvas/menus/menus.css";
import "../src/canvas/inspector/inspector.css";
import "./test-page.css";
import "./inspector-page.css";

const query = new URLSearchParams(location.search);
const language = query.get("lang");
if (language === "zh-CN" || language === "en") setLanguage(language);

const port = (id: string, name: string, type: PortType): Port => ({ id, name, type });

function io(id: string, title: string, position: Point, inputs: Port[], outputs: Port[], extra: Partial<NodeDefinition> = {}): TaskNode {
  return createTaskNode(id, { ...blankDefinition, title, inputs, outputs, ...extra }, position);
}

function wire(id: string, source: string, sourceHandle: string, target: string, targetHandle: string, arrow: Wire["arrow"]): Wire {
  return { id, source, sourceHandle, target, targetHandle, arrow };
}

function member(node: GraphNode, parentId: string): GraphNode {
  return { ...node, parentId };
}

/** Every kind of node the inspector shows, a group of 11 members, wires and a packed node. */
function fixtureProject(): Project {
  const nodes: GraphNode[] = [
    io("alpha", "Alpha", { x: 0, y: 0 }, [port("a-in1", "a", "int"), port("a-in2", "b", "float")], [port("a-out1", "result", "string")], {
      color: "#6EDEC4",
    }),
    io("grid", "Grid", { x: 300, y: 0 }, [port("g-in1", "rows", "list")], [], {
      kind: "table",
      glyph: "table",
      color: "#7faaf5",
      table: createTable({}),
      tableSize: { width: 344, height: 212 },
    }),
    io("note", "Note", { x: 700, y: 0 }, [port("comment-in", "", "string")], [port("comment-out", "", "string")], {
      kind: "comment",
      glyph: "comment",
      color: "#ae96f7",
      note: "Remember the milk",
      opacity: 0.555,
    }),
    io("picture", "Picture", { x: 1000, y: 0 }, [], [port("p-out1", "pixels", "bytes")], { kind: "image", glyph: "image", color: "#ee8ba4" }),
    io("source", "Source", { x: 0, y: 300 }, [], [port("s-out1", "count", "int")], { glyph: "source", color: "#eeb76b" }),
    io("target", "Target", { x: 300, y: 300 }, [port("t-in1", "ratio", "float"), port("t-in2", "extra", "float")], [], { glyph: "output" }),
    io("sink", "Sink", { x: 600, y: 300 }, [port("k-in1", "text", "string"), port("k-in2", "more", "string")], []),
    io("p1", "Packed one", { x: 0, y: 600 }, [port("p1-in", "x", "int")], [port("p1-out", "y", "int")]),
    io("p2", "Packed two", { x: 300, y: 600 }, [port("p2-in", "y", "int")], [port("p2-out", "z", "float")]),
  ];
  const cluster = createFrame({ x: 0, y: 900 }, "cluster");
  cluster.data = { ...cluster.data, title: "Cluster", color: "#9ba9bf" };
  const innerFrame = createFrame({ x: 24, y: 46 + 10 * 90 }, "inner");
  const inner = member({ ...innerFrame, data: { ...innerFrame.data, title: "Inner" } }, "cluster");
  const members: GraphNode[] = [];
  for (let index = 1; index <= 10; index += 1) {
    members.push(member(io(`m${index}`, `Member ${index}`, { x: 24, y: 46 + (index - 1) * 90 }, [], [port(`m${index}-out`, "v", "int")]), "cluster"));
  }
  const innerMember = member(io("m11", "Deep member", { x: 24, y: 46 }, [], []), "inner");
  const all = fitFrames([...nodes, cluster, ...members, inner, innerMember]);
  let graph: Graph = {
    nodes: all.map((node) => (node.id === "p1" || node.id === "p2" ? { ...node, selected: true } : node)),
    edges: [
      wire("w-types", "source", "s-out1", "target", "t-in1", "forward"),
      wire("w-forward", "alpha", "a-out1", "sink", "k-in1", "forward"),
      wire("w-both", "alpha", "a-out1", "sink", "k-in2", "both"),
      wire("w-packed", "p1", "p1-out", "p2", "p2-in", "forward"),
      wire("w-into-packed", "source", "s-out1", "p1", "p1-in", "forward"),
      wire("w-out-of-packed", "p2", "p2-out", "target", "t-in2", "reverse"),
    ],
  };
  graph = setSelection(packSelectedNodes(graph, "packed"), [], []);
  return { ...newProject([], [], ["#c0ffee"]), name: "Inspector test", nodes: graph.nodes, edges: graph.edges };
}

interface PageLog {
  calls: unknown[][];
  toasts: string[];
}

interface InspectorPageApi extends PageLog {
  project: () => Project;
  undoSteps: () => number;
  select: (nodeIds: string[], wireIds: string[]) => void;
  enter: (path: string[]) => void;
  undo: () => void;
}

declare global {
  interface Window {
    inspectorPage: InspectorPageApi;
  }
}

const pageLog: PageLog = { calls: [], toasts: [] };

interface DocumentState {
  project: Project;
  history: EditHistory;
}

interface Gesture {
  pointer: number;
  group: EditGroup;
}

/** Same content, ignoring identity: an edit that changes nothing records nothing. */
function sameContent(a: Project, b: Project): boolean {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

function InspectorPage() {
  useLanguage();
  const [state, setState] = useState<DocumentState>(() => ({ project: fixtureProject(), history: createHistory() }));
  const [locationPath, setLocationPath] = useState<string[]>([]);
  const [hasClipboard, setHasClipboard] = useState(false);
  const [toast, setToast] = useState<string | null>(null);
  const gesture = useRef<Gesture | null>(null);
  const where: CanvasLocation = useMemo(() => ({ path: locationPath }), [locationPath]);
  const pathRef = useRef(locationPath);
  pathRef.current = locationPath;

  const apply = useCallback((update: (project: Project) => Project, group?: EditGroup, record = true) => {
    setState((current) => {
      const next = update(current.project);
      if (sameContent(next, current.project)) return current;
      const history = record ? recordHistory(current.history, current.project, group ?? gesture.current?.group) : current.history;
      return { project: next, history };
    });
  }, []);

  const editGraph = useCallback(
    (edit: (graph: Graph) => Graph, group?: EditGroup) => apply((project) => updateAtLocation(project, where, edit), group),
    [apply, where],
  );

  const notify = useCallback((message: string) => {
    pageLog.toasts.push(message);
    setToast(translate(message));
  }, []);

  const stateRef = useRef(state);
  stateRef.current = state;
  useEffect(() => {
    window.inspectorPage = {
      ...pageLog,
      project: () => stateRef.current.project,
      undoSteps: () => stateRef.current.history.undo.length,
      select: (nodeIds, wireIds) =>
        apply((project) => updateAtLocation(project, { path: pathRef.current }, (graph) => setSelection(graph, nodeIds, wireIds)), undefined, false),
      enter: (path) => {
        pathRef.current = path;
        setLocationPath(path);
      },
      undo: () =>
        setState((current) => {
          const step = takeHistoryStep(current.history, current.project, "undo");
          return step ? { project: step.project, history: step.history } : current;
        }),
    };
  }, [apply]);

  // A pointer press on a range input starts a gesture whose edits form one undo step.
  useEffect(() => {
    const onDown = (event: PointerEvent) => {
      if (event.button !== 0 || gesture.current) return;
      if (event.target instanceof HTMLInputElement && event.target.type === "range") gesture.current = { pointer: event.pointerId, group: {} };
    };
    const onUp = (event: PointerEvent) => {
      if (gesture.current?.pointer === event.pointerId) gesture.current = null;
    };
    const onBlur = () => {
      gesture.current = null;
    };
    window.addEventListener("pointerdown", onDown, true);
    window.addEventListener("pointerup", onUp, true);
    window.addEventListener("pointercancel", onUp, true);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("pointerdown", onDown, true);
      window.removeEventListener("pointerup", onUp, true);
      window.removeEventListener("pointercancel", onUp, true);
      window.removeEventListener("blur", onBlur);
    };
  }, []);

  const graph = graphAtLocation(state.project, where) ?? { nodes: [], edges: [] };
  const selected = useMemo(() => graph.nodes.filter((node) => node.selected), [graph.nodes]);
  const selectedEdges = useMemo(() => graph.edges.filter((edge) => edge.selected), [graph.edges]);

  const log = (...call: unknown[]) => pageLog.calls.push(call);
  const props: InspectorPanelProps = {
    nodes: graph.nodes,
    selected,
    selectedEdges,
    open: query.get("drawer") === "1",
    onClose: () => log("close"),
    onTaskUpdate: (nodeId, update, group) => {
      log("taskUpdate", nodeId, typeof update === "function" ? "function" : update, group ? "group" : undefined);
      editGraph((current) => updateTaskData(current, nodeId, update), group);
    },
    onPortChange: (nodeId, side, portId, patch) => {
      log("portChange", nodeId, side, portId, patch);
      const node = graph.nodes.find((candidate): candidate is TaskNode => candidate.id === nodeId && candidate.type === "task");
      if (patch && "name" in patch && patch.name !== undefined && node && isPortNameTaken(node.data[side], patch.name, portId)) {
        notify(duplicatePortNameMessage(side));
        return;
      }
      editGraph((current) => editPort(current, nodeId, side, portId, patch));
    },
    onPortAdd: (nodeId, side) => {
      log("portAdd", nodeId, side);
      editGraph((current) => appendPort(current, nodeId, side, { id: newId("port"), type: "int" }));
    },
    onSaveTemplate: (node) => log("saveTemplate", node.id),
    onOpenSubgraph: (nodeId) => {
      log("openSubgraph", nodeId);
      setLocationPath((path) => [...path, nodeId]);
    },
    onFrameUpdate: (frameId, patch, group) => {
      log("frameUpdate", frameId, patch, group ? "group" : undefined);
      editGraph((current) => updateFrameData(current, frameId, patch), group);
    },
    onFrameMember: (frameId, memberId, add) => {
      log("frameMember", frameId, memberId, add);
      editGraph((current) => ({ ...current, nodes: setFrameMember(current.nodes, frameId, memberId, add) }));
    },
    onWireArrow: (wireIds, arrow) => {
      log("wireArrow", wireIds, arrow);
      editGraph((current) => setWireArrows(current, wireIds, arrow));
    },
    onCreateFrame: () => {
      log("createFrame");
      editGraph((current) => ({ ...current, nodes: groupSelectedNodes(current.nodes, { x: 0, y: 0 }) }));
    },
    customColors: state.project.customColors,
    onAddColor: (color) => {
      log("addColor", color);
      apply((project) => addCustomColor(project, color));
    },
    onRemoveColor: (color) => {
      log("removeColor", color);
      apply((project) => removeCustomColor(project, color));
    },
    onRemoveSelected: () => {
      log("removeSelected");
      editGraph((current) => removeSelection(current));
    },
    canCopy: selected.length + selectedEdges.length > 0,
    canPaste: hasClipboard,
    onCopySelection: (cut) => {
      log("copy", cut);
      setHasClipboard(true);
    },
    onPaste: () => log("paste"),
  };

  const select = (nodeIds: string[], wireIds: string[]) =>
    apply((project) => updateAtLocation(project, where, (current) => setSelection(current, nodeIds, wireIds)), undefined, false);

  return (
    <div className="inspector-test-page">
      <div className="workspace">
        <div className="stand-in-canvas">
          <p className="test-log">{locationPath.length > 0 ? `inside ${locationPath.join(" / ")}` : "main canvas"}</p>
          <div className="stand-in-items">
            {graph.nodes.map((node) => (
              <button key={node.id} type="button" data-select={node.id} aria-pressed={node.selected === true} onClick={() => select([node.id], [])}>
                {node.type === "frame" ? `[${node.data.title}]` : node.data.title || node.id}
              </button>
            ))}
            {graph.edges.map((edge) => (
              <button key={edge.id} type="button" data-select={edge.id} aria-pressed={edge.selected === true} onClick={() => select([], [edge.id])}>
                {edge.id}
              </button>
            ))}
          </div>
          {toast && (
            <div className="toast toast-error" role="status">
              {toast}
            </div>
          )}
        </div>
        <InspectorPanel {...props} />
      </div>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <InspectorPage />
  </StrictMode>,
);
