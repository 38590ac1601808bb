// The inspector body of a multiple selection: the count, a hint, the common
// arrow style when only wires are selected, grouping and deleting.
import { Group, Trash2 } from "lucide-react";
import type { ArrowStyle, GraphNode, Wire } from "../../document";
import { translate } from "../../shell/i18n";
import { WireArrowPicker } from "../WireArrowMenu";

export interface SelectionSummaryProps {
  selected: readonly GraphNode[];
  selectedEdges: readonly Wire[];
  onArrow: (arrow: ArrowStyle) => void;
  onCreateFrame: () => void;
  onRemoveSelected: () => void;
}

/** The style that all the wires share, or none when they differ. */
export function commonArrow(wires: readonly Wire[]): ArrowStyle | undefined {
  const first = wires[0]?.arrow;
  return wires.every((wire) => wire.arrow === first) ? first : undefined;
}

export function SelectionSummary({ selected, selectedEdges, onArrow, onCreateFrame, onRemoveSelected }: SelectionSummaryProps) {
  const count = selected.length + selectedEdges.length;
  const hasNodes = selected.length > 0;
  const hasFrame = selected.some((node) => node.type === "frame");
  return (
    <div className="multi-inspector">
      <div className="selection-heading">
        <Group size={19} aria-hidden="true" />
        <strong>{`${translate("已选择")} ${count} ${translate("项")}`}</strong>
      </div>
      <p className="muted">{translate(hasNodes ? "拖动所选节点可移动它们。" : "按 Delete 删除所选连线。")}</p>
      {!hasNodes && <WireArrowPicker value={commonArrow(selectedEdges)} onChange={onArrow} />}
      <button type="button" className="outline-button" disabled={!hasNodes} onClick={() => onCreateFrame()}>
        <Group size={16} aria-hidden="true" />
        <span>{translate(hasFrame ? "将所选对象分组" : "将所选节点分组")}</span>
      </button>
      <button type="button" className="text-danger" onClick={() => onRemoveSelected()}>
        <Trash2 size={15} aria-hidden="true" />
        <span>{translate("删除所选对象")}</span>
      </button>
    </div>
  );
}
