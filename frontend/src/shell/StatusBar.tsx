// The footer under the canvas: the canvas's counts and what is selected.
import { useMemo } from "react";
import type { Graph, GraphNode, Wire } from "../document";
import { translate, useLanguage } from "./i18n";
import { graphCounts, selectionStatus } from "./statusText";

export interface StatusBarProps {
  graph: Graph;
  /** Selected nodes of the graph, in graph order. */
  selected: readonly GraphNode[];
  selectedEdges: readonly Wire[];
}

export function StatusBar({ graph, selected, selectedEdges }: StatusBarProps) {
  const language = useLanguage();
  const counts = useMemo(() => graphCounts(graph), [graph]);
  const status = useMemo(
    () => selectionStatus(graph, selected, selectedEdges),
    // The language changes the texts.
    [graph, selected, selectedEdges, language],
  );
  return (
    <footer className="status-bar">
      <div className="graph-status">
        <span className="status-mark" aria-hidden="true" />
        <span>
          {translate("{0} 个节点", counts.nodes)} <b>·</b> {translate("{0} 条连线", counts.wires)}
        </span>
      </div>
      <div className="selection-status" role="status">
        {status.names && (
          <span className="selection-status-names" title={status.names}>
            {status.names}
          </span>
        )}
        {status.more && <span className="selection-status-more">...</span>}
        <span className="selection-status-summary">{status.summary}</span>
      </div>
    </footer>
  );
}
