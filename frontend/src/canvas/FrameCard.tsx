// The view of a frame: a tinted box with its heading, the proxy sockets of a
// collapsed frame, the drop preview and the resize handle.
import { memo, useState } from "react";
import type { NodeProps } from "@xyflow/react";
import { Group } from "lucide-react";
import { frameTitle, shownText } from "../document";
import { translate, useLanguage } from "../shell/i18n";
import { sameCardProps, type FrameCardNode } from "./cardData";
import { countCardRender } from "./renderCount";
import { PortSocket } from "./PortSocket";
import { ResizeHandle, useRemeasure } from "./TaskCard";
import { CollapseButton, InlineEdit, accentStyle } from "./widgets";

/** "3 Nodes", "3 members"; Chinese "3 个节点", "3 个成员". */
export function memberCountText(count: number, hasGroups: boolean): string {
  const unit = translate("个");
  const noun = translate(hasGroups ? "成员" : "节点");
  return unit === "" ? `${count} ${noun}` : `${count} ${unit}${noun}`;
}

interface FrameHeadingProps {
  title: string;
  storedTitle: string;
  memberCount: number;
  hasGroups: boolean;
  collapsed: boolean;
  rename: FrameCardNode["data"]["rename"];
  toggleCollapsed: FrameCardNode["data"]["toggleCollapsed"];
}

/** The heading keeps out of the frame's renders while only its drop preview changes (on every step of a drag inside it). */
const FrameHeading = memo(function FrameHeading({ title, storedTitle, memberCount, hasGroups, collapsed, rename, toggleCollapsed }: FrameHeadingProps) {
  // Its texts follow the language even while its properties stay the same.
  useLanguage();
  const [editing, setEditing] = useState(false);
  return (
    <div className="frame-heading">
      <Group size={17} strokeWidth={1.75} aria-hidden="true" />
      {editing ? (
        <InlineEdit className="inline-title" label={translate("编辑组名")} value={storedTitle} onCommit={rename} onClose={() => setEditing(false)} />
      ) : (
        <strong
          className="frame-title"
          title={title}
          onDoubleClick={(event) => {
            event.stopPropagation();
            setEditing(true);
          }}
        >
          {title}
        </strong>
      )}
      <span className="frame-count">{memberCountText(memberCount, hasGroups)}</span>
      <CollapseButton collapsed={collapsed} label={translate(collapsed ? "展开分组" : "折叠分组")} onToggle={toggleCollapsed} />
    </div>
  );
});

function FrameCardView({ id, data, selected }: NodeProps<FrameCardNode>) {
  countCardRender();
  const { collapsed, preview } = data;
  useRemeasure(id, [collapsed, data.proxyInputs, data.proxyOutputs]);
  const shownPreview = collapsed ? undefined : preview;
  const style = {
    ...accentStyle(data.color),
    ...(shownPreview
      ? { width: shownPreview.width, height: shownPreview.height, transform: `translate(${shownPreview.x}px, ${shownPreview.y}px)` }
      : undefined),
  };
  return (
    <div className={collapsed ? "frame-card frame-collapsed" : "frame-card"} style={style}>
      <FrameHeading
        title={shownText(frameTitle(data))}
        storedTitle={data.title}
        memberCount={data.memberCount}
        hasGroups={data.hasGroups}
        collapsed={collapsed}
        rename={data.rename}
        toggleCollapsed={data.toggleCollapsed}
      />
      {collapsed && (
        <div className="collapsed-sockets" aria-hidden="true">
          {data.proxyInputs.map((port) => (
            <PortSocket key={port.id} port={port} direction="inputs" collapsed />
          ))}
          {data.proxyOutputs.map((port) => (
            <PortSocket key={port.id} port={port} direction="outputs" collapsed />
          ))}
        </div>
      )}
      {!collapsed && data.memberCount === 0 && <p className="frame-hint">{translate("按住 Alt 将节点或分组拖入")}</p>}
      {selected && !collapsed && !shownPreview && (
        <ResizeHandle minWidth={data.minWidth} minHeight={data.minHeight} label={translate("拖动调整分组大小")} />
      )}
    </div>
  );
}

export const FrameCard = memo(FrameCardView, sameCardProps);
