// Project search: a literal, case-insensitive search over node titles, port
// names or comment texts in every canvas of a project, and revealing a hit.
import { fitFrames } from "./frameFit";
import { locationKey, mainLocation, type CanvasLocation } from "./locations";
import { setSelection } from "./nodeEdits";
import { nodeTitle } from "./sizes";
import { translate } from "../shell/i18n/language";
import type { Graph, GraphNode, Project, TaskNode } from "./types";

export type SearchScope = "name" | "attribute" | "comment";

export const searchScopes: readonly SearchScope[] = ["name", "attribute", "comment"];

/** The number of rows of the search panel's suggestion list. */
export const searchRowLimit = 10;

export interface SearchNodeSummary {
  id: string;
  title: string;
  color: string;
}

export interface SearchHit {
  /** The location's key, the node id and the port id (or nothing), joined by ":". */
  key: string;
  location: CanvasLocation;
  /** The titles of the canvases from the top canvas down to this one, joined by " / ". */
  canvasTitle: string;
  node: SearchNodeSummary;
  previous?: SearchNodeSummary;
  next?: SearchNodeSummary;
  portId?: string;
  text: string;
  /** Where the first match lies in `text`, in UTF-16 code units. */
  offset: number;
  length: number;
}

export function searchNodeSummary(node: TaskNode): SearchNodeSummary {
  return { id: node.id, title: nodeTitle(node.data), color: node.data.color };
}

const special = /[.*+?^${}()|[\]\\]/g;

/** The query as a literal, case-insensitive pattern; nothing for a blank query. */
function queryPattern(query: string): RegExp | undefined {
  const trimmed = query.trim();
  return trimmed === "" ? undefined : new RegExp(trimmed.replace(special, "\\$&"), "iu");
}

/** The searched texts of a node in a scope, each with its port id in scope "attribute". */
function searchedTexts(node: TaskNode, scope: SearchScope): { text: string; portId?: string }[] {
  const data = node.data;
  if (scope === "name") return [{ text: nodeTitle(data) }];
  if (scope === "comment") return data.kind === "comment" && data.note ? [{ text: data.note }] : [];
  const texts = data.inputs.map((port) => ({ text: port.name, portId: port.id }));
  if (data.inEqualsOut !== true) for (const port of data.outputs) texts.push({ text: port.name, portId: port.id });
  return texts;
}

function searchGraph(graph: Graph, location: CanvasLocation, canvasTitle: string, scope: SearchScope, pattern: RegExp, hits: SearchHit[]): void {
  const tasks: TaskNode[] = [];
  const summaries = new Map<string, SearchNodeSummary>();
  for (const node of graph.nodes) {
    if (node.type !== "task") continue;
    tasks.push(node);
    summaries.set(node.id, searchNodeSummary(node));
  }
  const previous = new Map<string, SearchNodeSummary>();
  const next = new Map<string, SearchNodeSummary>();
  for (const wire of graph.edges) {
    const source = summaries.get(wire.source);
    const target = summaries.get(wire.target);
    if (!source || !target) continue;
    if (!previous.has(target.id)) previous.set(target.id, source);
    if (!next.has(source.id)) next.set(source.id, target);
  }
  const key = locationKey(location);
  for (const node of tasks) {
    for (const { text, portId } of searchedTexts(node, scope)) {
      const match = pattern.exec(text);
      if (!match) continue;
      const hit: SearchHit = {
        key: key + ":" + node.id + ":" + (portId ?? ""),
        location,
        canvasTitle,
        node: summaries.get(node.id)!,
        text,
        offset: match.index,
        length: match[0].length,
      };
      const before = previous.get(node.id);
      const after = next.get(node.id);
      if (before) hit.previous = before;
      if (after) hit.next = after;
      if (portId !== undefined) hit.portId = portId;
      hits.push(hit);
    }
  }
  for (const node of tasks) {
    const subgraph = node.data.subgraph;
    if (subgraph === undefined) continue;
    const inner: CanvasLocation = { ...location, path: [...location.path, node.id] };
    searchGraph(subgraph, inner, canvasTitle + " / " + (subgraph.title || nodeTitle(node.data)), scope, pattern, hits);
  }
}

/**
 * The hits of a query in a scope: the main canvas and the canvases nested in
 * it (depth first, each canvas's own hits first), then every independent
 * canvas in the same way. Only the first match of each text counts.
 */
export function searchProject(project: Project, scope: SearchScope, query: string): SearchHit[] {
  const pattern = queryPattern(query);
  if (!pattern) return [];
  const hits: SearchHit[] = [];
  searchGraph(project, mainLocation, project.title || translate("主画布"), scope, pattern, hits);
  for (const canvas of project.canvases) searchGraph(canvas.graph, { canvasId: canvas.id, path: [] }, canvas.title, scope, pattern, hits);
  return hits;
}

/**
 * Shows a task node: expands the collapsed frames above it (and the node
 * itself unless the scope is "name"), refits, and selects it alone. The same
 * graph for a missing id or a frame.
 */
export function revealNode<G extends Graph>(graph: G, nodeId: string, scope: SearchScope): G {
  const byId = new Map<string, GraphNode>();
  for (const node of graph.nodes) byId.set(node.id, node);
  const node = byId.get(nodeId);
  if (node?.type !== "task") return graph;
  const expand = new Set<string>();
  let parent = node.parentId === undefined ? undefined : byId.get(node.parentId);
  while (parent?.type === "frame") {
    if (parent.data.collapsed) expand.add(parent.id);
    parent = parent.parentId === undefined ? undefined : byId.get(parent.parentId);
  }
  if (node.data.collapsed && scope !== "name") expand.add(node.id);
  let shown: G = graph;
  if (expand.size > 0) {
    const nodes = graph.nodes.map((candidate): GraphNode => {
      if (!expand.has(candidate.id)) return candidate;
      return candidate.type === "frame"
        ? { ...candidate, data: { ...candidate.data, collapsed: false } }
        : { ...candidate, data: { ...candidate.data, collapsed: false } };
    });
    shown = { ...graph, nodes: fitFrames(nodes) };
  }
  return setSelection(shown, [nodeId], []);
}
