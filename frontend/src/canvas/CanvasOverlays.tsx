// The smaller layers over the canvas: background, minimap, wire legend, the
// click-connection hint and the empty-canvas hint.
import { memo } from "react";
import { Background, BackgroundVariant, MiniMap, Panel, type Node } from "@xyflow/react";
import { X } from "lucide-react";
import { portTypeColors, type PortType } from "../document";
import { translate } from "../shell/i18n";
import { IconButton, accentStyle } from "./widgets";

export const minimapSize = { width: 166, height: 106 } as const;
export const compactMinimapSize = { width: 106, height: 70 } as const;

export const CanvasBackground = memo(function CanvasBackground() {
  return <Background variant={BackgroundVariant.Dots} gap={22} size={1.15} color="#303746" bgColor="#11151e" />;
});

const frameMix = (color: string, share: number) => `color-mix(in srgb, ${color} ${share}%, #17232b)`;
const colorOf = (node: Node): string => String((node.data as { color?: string }).color ?? "#9ba9bf");
const minimapFill = (node: Node): string => (node.type === "frame" ? frameMix(colorOf(node), 22) : colorOf(node));
const minimapStroke = (node: Node): string => (node.type === "frame" ? frameMix(colorOf(node), 55) : colorOf(node));

export const CanvasMinimap = memo(function CanvasMinimap({ compact }: { compact: boolean }) {
  const size = compact ? compactMinimapSize : minimapSize;
  return (
    <MiniMap
      style={{ width: size.width, height: size.height }}
      nodeColor={minimapFill}
      nodeStrokeColor={minimapStroke}
      nodeStrokeWidth={2}
      maskColor="#111720a6"
      maskStrokeColor="#83dcc8"
      maskStrokeWidth={2}
      pannable
      zoomable
      ariaLabel={translate("画布缩略图")}
    />
  );
});

export const WireLegend = memo(function WireLegend({ types, compact }: { types: readonly PortType[]; compact: boolean }) {
  const size = compact ? compactMinimapSize : minimapSize;
  return (
    <Panel
      position="bottom-right"
      className="wire-legend nopan nowheel"
      role="region"
      aria-label={translate("连线图例")}
      style={{ right: size.width + 8, maxHeight: size.height }}
    >
      <ul>
        {types.map((type) => (
          <li key={type} style={accentStyle(portTypeColors[type])}>
            <span className="wire-swatch" />
            <strong>{type}</strong>
          </li>
        ))}
      </ul>
    </Panel>
  );
});

export const ConnectHint = memo(function ConnectHint({
  pending,
  onCancel,
}: {
  pending: "inputs" | "outputs";
  onCancel: () => void;
}) {
  return (
    <Panel position="bottom-center" className="connect-hint" role="status">
      <span>{translate(pending === "inputs" ? "选择一个输入端口" : "选择一个输出端口")}</span>{" "}
      <IconButton icon={X} label={translate("取消连线")} onClick={onCancel} />
    </Panel>
  );
});

export const CanvasEmptyHint = memo(function CanvasEmptyHint() {
  return (
    <div className="canvas-empty">
      <strong>{translate("画布为空")}</strong>
      <span>{translate("从节点库添加节点")}</span>
    </div>
  );
});
