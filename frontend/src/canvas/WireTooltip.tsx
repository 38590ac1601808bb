// The hover card of a wire: its two ends side by side.
import { memo } from "react";
import { nodeTitle, resolveWire, shownText, type GraphNode, type Port, type TaskNode, type Wire } from "../document";
import { translate } from "../shell/i18n";
import { TypeBadge } from "./widgets";

export interface WireTooltipState {
  id: string;
  width: number;
  left: number;
  top: number;
  sourceOnLeft: boolean;
}

export const tooltipMaxWidth = 328;
export const tooltipMargin = 8;

/** Where the card of a wire goes for a pointer at (x, y) relative to a stage of that width. */
export function placeWireTooltip(stageWidth: number, x: number, y: number): { width: number; left: number; top: number } {
  const width = Math.min(tooltipMaxWidth, stageWidth - 16);
  const left = Math.max(tooltipMargin, Math.min(x - width / 2, stageWidth - width - tooltipMargin));
  return { width, left, top: y };
}

function WireEndView({ kind, port, node }: { kind: "输出" | "输入"; port: Port; node: TaskNode }) {
  const name = port.name === "" ? translate("未命名端口") : shownText(port.name);
  const title = shownText(nodeTitle(node.data));
  return (
    <div className="wire-tooltip-end">
      <span>
        {translate(kind)} <TypeBadge type={port.type} />
      </span>
      <strong title={name}>{name}</strong>
      <small title={title}>{title}</small>
    </div>
  );
}

function WireTooltipView({
  tooltip,
  byId,
  wire,
}: {
  tooltip: WireTooltipState;
  byId: ReadonlyMap<string, GraphNode>;
  wire: Wire | undefined;
}) {
  const ends = wire ? resolveWire(byId, wire) : undefined;
  if (!ends) return null;
  const output = <WireEndView key="output" kind="输出" port={ends.output} node={ends.source} />;
  const input = <WireEndView key="input" kind="输入" port={ends.input} node={ends.target} />;
  return (
    <div className="wire-tooltip" role="tooltip" style={{ left: tooltip.left, top: tooltip.top, width: tooltip.width }}>
      {tooltip.sourceOnLeft ? [output, input] : [input, output]}
    </div>
  );
}

export const WireTooltip = memo(WireTooltipView);
