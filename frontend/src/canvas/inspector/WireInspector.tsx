// The inspector body of one wire: its two real ends (also while it is drawn
// to a collapsed group's socket), whether their types match, its arrow style
// and the delete action.
import { useMemo } from "react";
import { Link2, Trash2 } from "lucide-react";
import { nodesById, nodeTitle, resolveWire, shownText, type ArrowStyle, type GraphNode, type Port, type TaskNode, type Wire } from "../../document";
import { translate } from "../../shell/i18n";
import { WireArrowPicker } from "../WireArrowMenu";
import { TypeBadge } from "../widgets";

export interface WireInspectorProps {
  edge: Wire;
  nodes: readonly GraphNode[];
  onArrowChange: (arrow: ArrowStyle) => void;
  onRemove: () => void;
}

function WireEnd({ node, port }: { node: TaskNode; port: Port }) {
  const title = shownText(nodeTitle(node.data));
  return (
    <div className="edge-endpoint">
      <strong title={title}>{title}</strong>
      <span>{shownText(port.name) || translate("未命名端口")}</span>
      <TypeBadge type={port.type} />
    </div>
  );
}

export function WireInspector({ edge, nodes, onArrowChange, onRemove }: WireInspectorProps) {
  const ends = useMemo(() => resolveWire(nodesById(nodes), edge), [nodes, edge]);
  if (!ends) return null;
  return (
    <>
      <div className="selection-heading">
        <Link2 size={20} aria-hidden="true" />
        <strong>{translate("端口连线")}</strong>
      </div>
      <section className="inspector-section">
        <WireEnd node={ends.source} port={ends.output} />
        <div className="edge-kind">
          <span className={ends.matches ? "edge-stroke" : "edge-stroke dashed"} aria-hidden="true" />
          <span>{translate(ends.matches ? "同类型 · 实线" : "类型不同 · 虚线")}</span>
        </div>
        <WireEnd node={ends.target} port={ends.input} />
        <WireArrowPicker value={edge.arrow} onChange={onArrowChange} />
      </section>
      <button type="button" className="text-danger" onClick={() => onRemove()}>
        <Trash2 size={15} aria-hidden="true" />
        <span>{translate("删除连线")}</span>
      </button>
    </>
  );
}
