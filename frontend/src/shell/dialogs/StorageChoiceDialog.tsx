// Local or cloud: the choice before opening a project or saving a copy.
import { useRef } from "react";
import { Cloud, HardDrive } from "lucide-react";
import { translate } from "../i18n";
import { ProjectDialog } from "./ProjectDialog";

export type StorageChoiceView = "open" | "save-as";

export interface StorageChoiceDialogProps {
  view: StorageChoiceView;
  onLocal: () => void;
  onCloud: () => void;
  onClose: () => void;
}

export function StorageChoiceDialog({ view, onLocal, onCloud, onClose }: StorageChoiceDialogProps) {
  const local = useRef<HTMLButtonElement>(null);
  const opening = view === "open";
  return (
    <ProjectDialog title={translate(opening ? "打开项目" : "另存为")} onClose={onClose} initialFocus={local}>
      <div className="project-options">
        <button ref={local} type="button" onClick={() => onLocal()}>
          <HardDrive size={17} aria-hidden="true" />
          <span>{translate(opening ? "打开本地项目" : "另存为本地项目")}</span>
        </button>
        <button type="button" onClick={() => onCloud()}>
          <Cloud size={17} aria-hidden="true" />
          <span>{translate(opening ? "打开云端项目" : "另存为云端项目")}</span>
        </button>
      </div>
    </ProjectDialog>
  );
}
