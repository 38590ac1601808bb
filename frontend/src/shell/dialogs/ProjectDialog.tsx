// The modal dialog shell of the file dialogs: a titled box with a close
// button; Escape and the backdrop ask the parent to close it.
import { useId, useRef, type ReactNode, type RefObject } from "react";
import { X } from "lucide-react";
import { IconButton } from "../../canvas/widgets";
import { translate } from "../i18n";
import { useModalDialog } from "./useModalDialog";

export interface ProjectDialogProps {
  title: string;
  className?: string;
  onClose: () => void;
  /** The element focused when the dialog opens; the browser's choice when absent. */
  initialFocus?: RefObject<HTMLElement | null>;
  children?: ReactNode;
}

export function ProjectDialog({ title, className, onClose, initialFocus, children }: ProjectDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const headingId = useId();
  const handlers = useModalDialog(dialog, onClose, initialFocus);
  return (
    <dialog
      ref={dialog}
      className={className ? `replace-dialog project-dialog ${className}` : "replace-dialog project-dialog"}
      aria-labelledby={headingId}
      {...handlers}
    >
      <div className="shortcuts-heading">
        <h2 id={headingId}>{title}</h2>
        <IconButton icon={X} label={translate("关闭文件窗口")} onClick={() => onClose()} />
      </div>
      {children}
    </dialog>
  );
}
