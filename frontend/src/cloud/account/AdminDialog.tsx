// The modal shell of the account page's dialogs: a title row with a close
// cross; Escape closes unless busy; the backdrop does not close it.
import { useLayoutEffect, useRef, type ReactNode } from "react";
import { X } from "lucide-react";
import { IconButton } from "../../canvas/widgets";
import { translate } from "../../shell/i18n";

export interface AdminDialogProps {
  title: string;
  busy: boolean;
  resizable?: boolean;
  onClose: () => void;
  children: ReactNode;
}

export function AdminDialog({ title, busy, resizable, onClose, children }: AdminDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const body = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (!element.open) element.showModal();
    // Showing the dialog focuses its first control, the close cross; the
    // content's first control is where the user starts.
    body.current?.querySelector<HTMLElement>("input:not(:disabled), textarea:not(:disabled), select:not(:disabled), button:not(:disabled)")?.focus();
  }, []);
  return (
    <dialog
      ref={dialog}
      className={resizable ? "replace-dialog admin-dialog admin-batch-dialog" : "replace-dialog admin-dialog"}
      aria-labelledby="admin-dialog-title"
      aria-busy={busy}
      onCancel={(event) => {
        event.preventDefault();
        if (!busy) onClose();
      }}
    >
      <div className="shortcuts-heading">
        <h2 id="admin-dialog-title">{title}</h2>
        <IconButton icon={X} label={translate("取消")} disabled={busy} onClick={onClose} />
      </div>
      <div ref={body} className="admin-dialog-body">
        {children}
      </div>
    </dialog>
  );
}
