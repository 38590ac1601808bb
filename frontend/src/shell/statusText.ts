// The texts of the status bar: the canvas's counts and what is selected.
import { frameTitle, nodeTitle, nodesById, resolveWire, shownText, type Graph, type GraphNode, type Wire } from "../document";
import { describeWire } from "../canvas/wireStyles";
import { getLanguage, translate } from "./i18n";

export interface GraphCounts {
  /** Task nodes; groups are not counted. */
  nodes: number;
  wires: number;
}

export function graphCounts(graph: Graph): GraphCounts {
  let nodes = 0;
  for (const node of graph.nodes) if (node.type === "task") nodes += 1;
  return { nodes, wires: graph.edges.length };
}

export interface SelectionStatus {
  /** Up to three names joined for the current language, a long text cut; empty when there is none. */
  names: string;
  /** More than three objects are selected. */
  more: boolean;
  /** "Selected …" with the counts. */
  summary: string;
}

/** The first three selected nodes by title, filled up with described wires. */
function selectionNames(graph: Graph, selected: readonly GraphNode[], selectedEdges: readonly Wire[]): string[] {
  const names = selected.slice(0, 3).map((node) => shownText(node.type === "frame" ? frameTitle(node.data) : nodeTitle(node.data)));
  if (names.length < 3 && selectedEdges.length > 0) {
    const byId = nodesById(graph.nodes);
    for (const wire of selectedEdges.slice(0, 3 - names.length)) {
      const ends = resolveWire(byId, wire);
      names.push(ends ? describeWire(ends, wire.arrow) : translate("连线"));
    }
  }
  return names;
}

function selectionSummary(taskCount: number, groupCount: number, wireCount: number): string {
  const parts: string[] = [];
  if (taskCount > 0) parts.push(translate("{0} 个节点", taskCount));
  if (groupCount > 0) parts.push(translate("{0} 个分组", groupCount));
  if (wireCount > 0) parts.push(translate("{0} 条连线", wireCount));
  const total = taskCount + groupCount + wireCount;
  let summary: string;
  if (parts.length === 0) summary = translate("0 项");
  else if (parts.length === 1) summary = parts[0];
  else if (taskCount > 0) summary = translate("{0} 项（{1} 个节点）", total, taskCount);
  else summary = translate("{0} 项", total);
  return translate("已选择 {0}", summary);
}

/** The selection part of the status bar; `selected` lists nodes in graph order. */
export function selectionStatus(graph: Graph, selected: readonly GraphNode[], selectedEdges: readonly Wire[]): SelectionStatus {
  let taskCount = 0;
  for (const node of selected) if (node.type === "task") taskCount += 1;
  const names = selectionNames(graph, selected, selectedEdges);
  return {
    names: shownText(names.join(getLanguage() === "en" ? ", " : "、")),
    more: selected.length + selectedEdges.length > 3,
    summary: selectionSummary(taskCount, selected.length - taskCount, selectedEdges.length),
  };
}
