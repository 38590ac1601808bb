// The question asked while opening a project whose presets differ from the
// node library's definitions: keep the project's, or take the library's.
import { useRef } from "react";
import { shownText } from "../../document";
import { translate } from "../i18n";
import { ProjectDialog } from "./ProjectDialog";

export type PresetConflictChoice = "project" | "local" | null;

interface Named {
  id: string;
  title: string;
}

export interface PresetConflictEntry {
  /** The preset as the project holds it. */
  embedded: Named;
  /** The node library's definition it conflicts with. */
  local: Named;
}

export interface PresetConflictDialogProps {
  conflicts: readonly PresetConflictEntry[];
  onChoose: (choice: PresetConflictChoice) => void;
}

export function PresetConflictDialog({ conflicts, onChoose }: PresetConflictDialogProps) {
  const cancel = useRef<HTMLButtonElement>(null);
  return (
    <ProjectDialog
      title={translate("预定义节点冲突")}
      className="template-conflicts-dialog"
      onClose={() => onChoose(null)}
      initialFocus={cancel}
    >
      <p>{translate("以下节点在项目文件和当前节点库中的定义不同。")}</p>
      <ul className="template-conflict-list">
        {conflicts.map(({ embedded, local }) => (
          <li key={embedded.id}>
            <strong>{shownText(embedded.title || embedded.id)}</strong>
            {local.title !== embedded.title && <small>{translate("节点库中的名称：{0}", shownText(local.title || local.id))}</small>}
          </li>
        ))}
      </ul>
      <p>{translate("使用节点库定义会替换对应的节点及其内部画布，并保留能匹配端口的连线。")}</p>
      <div className="dialog-actions">
        <button ref={cancel} type="button" className="outline-button" onClick={() => onChoose(null)}>
          {translate("取消")}
        </button>
        <button type="button" className="outline-button" onClick={() => onChoose("project")}>
          {translate("保留项目定义")}
        </button>
        <button type="button" className="outline-button save-button" onClick={() => onChoose("local")}>
          {translate("使用节点库定义替换")}
        </button>
      </div>
    </ProjectDialog>
  );
}
