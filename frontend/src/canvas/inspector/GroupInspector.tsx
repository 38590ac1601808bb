// The inspector body of one group: its name and colour, its direct members
// (unticking one takes it out of the group) and the ungroup action.
import { useState } from "react";
import { Box, Group, Trash2 } from "lucide-react";
import { frameTitle, nodeTitle, shownText, type EditGroup, type FrameData, type FrameNode, type GraphNode } from "../../document";
import { translate } from "../../shell/i18n";
import { ColorField } from "./ColorField";
import { TextInput } from "./TextInput";

/** Members shown before "More". */
export const memberPreviewCount = 10;

export interface GroupInspectorProps {
  frame: FrameNode;
  nodes: readonly GraphNode[];
  onFrameUpdate: (frameId: string, patch: Partial<FrameData>, group?: EditGroup) => void;
  onFrameMember: (frameId: string, memberId: string, add: boolean) => void;
  onRemoveSelected: () => void;
  customColors: readonly string[];
  onAddColor: (color: string) => void;
  onRemoveColor: (color: string) => void;
}

function memberName(node: GraphNode): string {
  return shownText(node.type === "frame" ? frameTitle(node.data) : nodeTitle(node.data));
}

export function GroupInspector({ frame, nodes, onFrameUpdate, onFrameMember, onRemoveSelected, customColors, onAddColor, onRemoveColor }: GroupInspectorProps) {
  const [showAll, setShowAll] = useState(false);
  const members = nodes.filter((node) => node.parentId === frame.id);
  const shown = showAll ? members : members.slice(0, memberPreviewCount);
  const title = shownText(frameTitle(frame.data));
  return (
    <>
      <div className="selection-heading">
        <Group size={21} aria-hidden="true" />
        <strong>{title}</strong>
      </div>
      <section className="inspector-section details-section">
        <label className="field">
          <span className="field-label">{translate("分组名称")}</span>
          <TextInput
            value={frame.data.title}
            placeholder={translate("未命名分组")}
            onText={(title) => onFrameUpdate(frame.id, { title })}
          />
        </label>
        <ColorField
          colorLabel={translate("分组颜色")}
          value={frame.data}
          customColors={customColors}
          onAddColor={onAddColor}
          onRemoveColor={onRemoveColor}
          onChange={(change, group) => onFrameUpdate(frame.id, change, group)}
        />
      </section>
      <section className="inspector-section" aria-label={translate("分组成员")}>
        <div className="section-heading">
          <Box size={15} aria-hidden="true" />
          <h3>{translate("分组成员")}</h3>
          <span className="count">{members.length}</span>
        </div>
        {members.length === 0 ? (
          <p className="muted">{translate("组内暂无节点")}</p>
        ) : (
          <div className="member-list">
            {shown.map((member) => {
              const name = memberName(member);
              return (
                <label key={member.id} className="member-row">
                  <input
                    type="checkbox"
                    checked
                    aria-label={translate("分组成员：") + name}
                    onChange={(event) => {
                      if (!event.currentTarget.checked) onFrameMember(frame.id, member.id, false);
                    }}
                  />
                  {member.type === "frame" && <Group size={14} aria-hidden="true" />}
                  <span title={name}>{name}</span>
                </label>
              );
            })}
          </div>
        )}
        {members.length > memberPreviewCount && (
          <button type="button" className="outline-button more-members" aria-expanded={showAll} onClick={() => setShowAll((value) => !value)}>
            {translate(showAll ? "收起" : "更多")}
          </button>
        )}
      </section>
      <div className="inspector-actions">
        <button type="button" className="text-danger" onClick={() => onRemoveSelected()}>
          <Trash2 size={15} aria-hidden="true" />
          <span>{translate("解散分组")}</span>
        </button>
      </div>
    </>
  );
}
