// Edits of nodes on one canvas: the selection, task and frame data, and
// collapsing.
import { fitFrames } from "./frameFit";
import { pruneNodeWires } from "./packing";
import { setInEqualsOut } from "./portLists";
import { supportsInEqualsOut } from "./ports";
import { isDot } from "./sizes";
import type { FrameData, FrameNode, Graph, GraphNode, TaskNode, TaskNodeData } from "./types";

/** Exactly the listed nodes and wires selected. Always a new graph; items whose flag stays keep their identity. */
export function setSelection<G extends Graph>(graph: G, nodeIds: Iterable<string>, wireIds: Iterable<string>): G {
  const nodeSet = new Set(nodeIds);
  const wireSet = new Set(wireIds);
  const flag = <T extends { id: string; selected?: boolean }>(item: T, wanted: boolean): T =>
    (item.selected === true) === wanted ? item : { ...item, selected: wanted };
  return {
    ...graph,
    nodes: graph.nodes.map((node) => flag(node, nodeSet.has(node.id))),
    edges: graph.edges.map((wire) => flag(wire, wireSet.has(wire.id))),
  };
}

/** Merges a patch into a record; a key given as undefined is removed. */
function merged<T extends object>(base: T, patch: object): T {
  const result: Record<string, unknown> = { ...(base as Record<string, unknown>) };
  for (const [key, value] of Object.entries(patch)) {
    if (value === undefined) delete result[key];
    else result[key] = value;
  }
  return result as T;
}

export type TaskDataPatch = Partial<TaskNodeData>;

/**
 * Merges a patch (or the patch a function makes from the current data) into
 * a task node's data. An `inEqualsOut` value switches the mode where the node
 * supports it; switching it off drops the wires at ports that vanish. Frames
 * refit. A new graph also for a patch that changes nothing; the same graph
 * when the id names no task node.
 */
export function updateTaskData<G extends Graph>(graph: G, nodeId: string, patch: TaskDataPatch | ((data: TaskNodeData) => TaskDataPatch)): G {
  const index = graph.nodes.findIndex((node) => node.id === nodeId);
  const node = graph.nodes[index];
  if (node?.type !== "task") return graph;
  const before = node.data;
  const { inEqualsOut, ...rest } = typeof patch === "function" ? patch(before) : patch;
  let data = merged(before, rest);
  if (inEqualsOut !== undefined && supportsInEqualsOut(data)) data = setInEqualsOut(data, inEqualsOut);
  const nodes = graph.nodes.slice();
  nodes[index] = { ...node, data };
  const edges = before.inEqualsOut === true && data.inEqualsOut !== true ? pruneNodeWires(graph.edges, nodeId, data) : graph.edges;
  return { ...graph, nodes: fitFrames(nodes), edges };
}

/** Merges a patch into a frame's data, without refitting. Always a new graph. */
export function updateFrameData<G extends Graph>(graph: G, frameId: string, patch: Partial<FrameData>): G {
  return {
    ...graph,
    nodes: graph.nodes.map((node) => (node.type === "frame" && node.id === frameId ? { ...node, data: merged(node.data, patch) } : node)),
  };
}

/**
 * Sets (or, without a value, toggles) `collapsed` of a task node or frame.
 * Collapsing a frame deselects every node nested in it. The same graph for a
 * missing node, a Dot or no change.
 */
export function setCollapsed<G extends Graph>(graph: G, id: string, collapsed?: boolean): G {
  const node = graph.nodes.find((candidate) => candidate.id === id);
  if (!node || isDot(node)) return graph;
  const wanted = collapsed ?? !node.data.collapsed;
  if (wanted === node.data.collapsed) return graph;
  const nested = new Set<string>();
  const nodes = graph.nodes.map((candidate): GraphNode => {
    if (candidate === node) {
      return candidate.type === "frame"
        ? ({ ...candidate, data: { ...candidate.data, collapsed: wanted } } satisfies FrameNode)
        : ({ ...candidate, data: { ...candidate.data, collapsed: wanted } } satisfies TaskNode);
    }
    if (!wanted || node.type !== "frame" || candidate.parentId === undefined) return candidate;
    if (candidate.parentId !== id && !nested.has(candidate.parentId)) return candidate;
    if (candidate.type === "frame") nested.add(candidate.id);
    return candidate.selected ? { ...candidate, selected: false } : candidate;
  });
  return { ...graph, nodes: fitFrames(nodes) };
}
