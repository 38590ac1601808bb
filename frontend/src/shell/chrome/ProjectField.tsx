// The header's project field: the project name and whether it is saved.
import { translate } from "../i18n";
import type { FileState } from "./fileState";

export interface ProjectFieldProps {
  name: string;
  /** Every change of the name; each is an undo step of its own. */
  onNameChange: (name: string) => void;
  dirty: boolean;
  fileState: FileState;
}

export function ProjectField({ name, onNameChange, dirty, fileState }: ProjectFieldProps) {
  const state = dirty ? translate("未保存") : translate(fileState);
  return (
    <div className="project-field">
      <input
        type="text"
        className="project-name"
        aria-label={translate("项目名称")}
        placeholder={translate("未命名项目")}
        spellCheck={false}
        value={name}
        onChange={(event) => onNameChange(event.target.value)}
      />
      <span
        className={dirty ? "project-state unsaved" : "project-state"}
        title={dirty ? translate("有未保存的更改") : translate(fileState)}
      >
        <span className="project-state-mark" aria-hidden="true" />
        <span className="project-state-text">{state}</span>
      </span>
    </div>
  );
}
