// One node on a hit's path: its title in its colour, or a dash where the hit
// has no neighbour.
import type { SearchNodeSummary } from "../../document";
import { translate } from "../../shell/i18n";
import { accentStyle } from "../widgets";

export function SearchNodeChip({ node, current = false }: { node?: SearchNodeSummary; current?: boolean }) {
  if (!node) {
    return (
      <span className="search-node-empty" role="img" aria-label={translate("无相邻节点")}>
        —
      </span>
    );
  }
  return (
    <span className={current ? "search-node search-node-current" : "search-node"} title={node.title} style={accentStyle(node.color)}>
      {node.title}
    </span>
  );
}
