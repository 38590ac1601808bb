// One side's ports in the node inspector: name, type and delete per port, or
// a read-only list on a packed node, whose ports follow its inner canvas.
import { memo } from "react";
import { ArrowDownLeft, ArrowUpRight, Plus, X } from "lucide-react";
import { portTypeColors, portTypes, shownText, type Port, type PortPatch, type PortSide, type PortType } from "../../document";
import { translate, useLanguage } from "../../shell/i18n";
import { composeLabel, joinPieces } from "../composeLabel";
import { IconButton, TypeBadge, accentStyle } from "../widgets";
import { PortNameField } from "./PortNameField";

const sideTitles: Record<PortSide, string> = { inputs: "输入端口", outputs: "输出端口" };

export interface PortSectionProps {
  nodeId: string;
  side: PortSide;
  ports: readonly Port[];
  /** A packed node: ports are listed, not edited. */
  readOnly: boolean;
  onPortChange: (nodeId: string, side: PortSide, portId: string, patch: PortPatch | null) => void;
  onPortAdd: (nodeId: string, side: PortSide) => void;
}

function PortSectionView({ nodeId, side, ports, readOnly, onPortChange, onPortAdd }: PortSectionProps) {
  useLanguage();
  const titleKey = sideTitles[side];
  const title = translate(titleKey);
  const Icon = side === "inputs" ? ArrowDownLeft : ArrowUpRight;
  return (
    <section className="inspector-section" aria-label={title}>
      <div className="section-heading">
        <Icon size={15} aria-hidden="true" />
        <h3>{title}</h3>
        <span className="count">{ports.length}</span>
        {!readOnly && <IconButton icon={Plus} label={composeLabel("添加", titleKey)} onClick={() => onPortAdd(nodeId, side)} />}
      </div>
      {ports.length === 0 ? (
        <p className="muted">{composeLabel("暂无", titleKey)}</p>
      ) : (
        <div className="port-editor-list">
          {ports.map((port, index) => (
            <div key={port.id} className={readOnly ? "port-editor port-readonly" : "port-editor"}>
              <span className="type-dot" style={accentStyle(portTypeColors[port.type])} />
              {readOnly ? (
                <>
                  <span className="readonly-name">{shownText(port.name) || translate("未命名端口")}</span>
                  <TypeBadge type={port.type} />
                </>
              ) : (
                <>
                  <PortNameField
                    label={joinPieces([title, translate("名称 "), String(index + 1)])}
                    placeholder={composeLabel(titleKey, "名称")}
                    port={port}
                    ports={ports}
                    onRename={(name) => onPortChange(nodeId, side, port.id, { name })}
                  />
                  <select
                    aria-label={joinPieces([title, translate("类型 "), String(index + 1)])}
                    value={port.type}
                    onChange={(event) => onPortChange(nodeId, side, port.id, { type: event.currentTarget.value as PortType })}
                  >
                    {portTypes.map((type) => (
                      <option key={type} value={type}>
                        {type}
                      </option>
                    ))}
                  </select>
                  <IconButton
                    icon={X}
                    label={joinPieces([translate("删除端口："), shownText(port.name) || joinPieces([title, " ", String(index + 1)])])}
                    onClick={() => onPortChange(nodeId, side, port.id, null)}
                  />
                </>
              )}
            </div>
          ))}
        </div>
      )}
    </section>
  );
}

export const PortSection = memo(PortSectionView);
