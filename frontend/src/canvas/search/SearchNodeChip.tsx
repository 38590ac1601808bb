// One node on a hit's path: its title in its colour, or a dash where the hit
// has no neighbour.
import { shownText, type SearchNodeSummary } from "../../document";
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
  const title = shownText(node.title);
  return (
    <span className={current ? "search-node search-node-current" : "search-node"} title={title} style={accentStyle(node.color)}>
      {title}
    </span>
  );
}
