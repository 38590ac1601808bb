// Undo and redo: whole-project snapshots (the immutable values the editor
// already holds, never copies) with revision numbers that tell whether the
// document differs from what was saved.
import type { Graph, GraphNode, Project } from "./types";

/** A token shared by the edits of one gesture or batch; compared by identity only. */
export type EditGroup = object;

export interface HistoryEntry {
  project: Project;
  revision: number;
}

export interface EditHistory {
  undo: HistoryEntry[];
  redo: HistoryEntry[];
  revision: number;
  sequence: number;
  group?: EditGroup;
}

export type HistoryDirection = "undo" | "redo";

/** The number of undo steps kept. */
export const historyLimit = 100;

export function createHistory(start = 0): EditHistory {
  return { undo: [], redo: [], revision: start, sequence: start };
}

/**
 * The history after an edit, given the project from before it. An edit of
 * the same group as the last one adds no undo step; every edit takes a new
 * revision and empties the redo stack.
 */
export function recordHistory(history: EditHistory, previous: Project, group?: EditGroup): EditHistory {
  const coalesce = group !== undefined && group === history.group;
  const revision = history.sequence + 1;
  let undo = history.undo;
  if (!coalesce) {
    undo = [...history.undo, { project: previous, revision: history.revision }];
    if (undo.length > historyLimit) undo = undo.slice(undo.length - historyLimit);
  }
  const next: EditHistory = { undo, redo: [], revision, sequence: revision };
  if (group !== undefined) next.group = group;
  return next;
}

/**
 * One undo or redo step from the current project: nothing when that stack is
 * empty, else the new history and the snapshot to show, carrying the current
 * viewports.
 */
export function takeHistoryStep(history: EditHistory, current: Project, direction: HistoryDirection): { history: EditHistory; project: Project } | undefined {
  const from = direction === "undo" ? history.undo : history.redo;
  const entry = from[from.length - 1];
  if (!entry) return undefined;
  const rest = from.slice(0, -1);
  const to = [...(direction === "undo" ? history.redo : history.undo), { project: current, revision: history.revision }];
  const next: EditHistory =
    direction === "undo"
      ? { undo: rest, redo: to, revision: entry.revision, sequence: history.sequence }
      : { undo: to, redo: rest, revision: entry.revision, sequence: history.sequence };
  return { history: next, project: keepProjectViewports(entry.project, current) };
}

/**
 * The snapshot graph with the current graph's viewport, and the viewports of
 * the inner canvases of packed nodes present in both (matched by id). The
 * snapshot itself when nothing differs.
 */
export function keepViewports<G extends Graph>(snapshot: G, current: Graph): G {
  if (snapshot === current) return snapshot;
  let nodes = snapshot.nodes;
  if (nodes !== current.nodes && nodes.some((node) => node.type === "task" && node.data.subgraph !== undefined)) {
    const packed = new Map<string, Graph>();
    for (const node of current.nodes) if (node.type === "task" && node.data.subgraph !== undefined) packed.set(node.id, node.data.subgraph);
    let changed: GraphNode[] | undefined;
    nodes.forEach((node, index) => {
      if (node.type !== "task" || node.data.subgraph === undefined) return;
      const other = packed.get(node.id);
      if (!other) return;
      const subgraph = keepViewports(node.data.subgraph, other);
      if (subgraph === node.data.subgraph) return;
      changed ??= nodes.slice();
      changed[index] = { ...node, data: { ...node.data, subgraph } };
    });
    if (changed) nodes = changed;
  }
  if (nodes === snapshot.nodes && snapshot.viewport === current.viewport) return snapshot;
  const { viewport: _old, ...rest } = snapshot;
  const result = { ...rest, nodes } as G;
  if (current.viewport !== undefined) result.viewport = current.viewport;
  return result;
}

/** The snapshot project with the current viewports of its main canvas, its independent canvases and their packed nodes. */
export function keepProjectViewports(snapshot: Project, current: Project): Project {
  const result = keepViewports(snapshot, current);
  if (result.canvases === current.canvases || result.canvases.length === 0) return result;
  const graphs = new Map<string, Graph>();
  for (const canvas of current.canvases) graphs.set(canvas.id, canvas.graph);
  let changed = false;
  const canvases = result.canvases.map((canvas) => {
    const other = graphs.get(canvas.id);
    if (!other) return canvas;
    const graph = keepViewports(canvas.graph, other);
    if (graph === canvas.graph) return canvas;
    changed = true;
    return { ...canvas, graph };
  });
  return changed ? { ...result, canvases } : result;
}
