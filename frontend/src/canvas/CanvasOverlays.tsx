// The smaller layers over the canvas: background, wire legend, the
// click-connection hint and the empty-canvas hint. The memoised layers with
// texts listen to the language themselves: their props do not change with it.
import { memo } from "react";
import { Background, BackgroundVariant, Panel } from "@xyflow/react";
import { X } from "lucide-react";
import { portTypeColors, type PortType } from "../document";
import { translate, useLanguage } from "../shell/i18n";
import { compactMinimapSize, minimapSize } from "./CanvasMinimap";
import { IconButton, accentStyle } from "./widgets";

export const CanvasBackground = memo(function CanvasBackground() {
  return <Background variant={BackgroundVariant.Dots} gap={22} size={1.15} color="#303746" bgColor="#11151e" />;
});

export const WireLegend = memo(function WireLegend({ types, compact }: { types: readonly PortType[]; compact: boolean }) {
  useLanguage();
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
  useLanguage();
  return (
    <Panel position="bottom-center" className="connect-hint" role="status">
      <span>{translate(pending === "inputs" ? "选择一个输入端口" : "选择一个输出端口")}</span>{" "}
      <IconButton icon={X} label={translate("取消连线")} onClick={onCancel} />
    </Panel>
  );
});

export const CanvasEmptyHint = memo(function CanvasEmptyHint() {
  useLanguage();
  return (
    <div className="canvas-empty">
      <strong>{translate("画布为空")}</strong>
      <span>{translate("从节点库添加节点")}</span>
    </div>
  );
});
