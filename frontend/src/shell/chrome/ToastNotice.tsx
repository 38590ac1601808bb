// The single notice in the bottom-right corner, shown as plain text (a long
// one cut, as a text quoted from a file may be).
import { X } from "lucide-react";
import { IconButton } from "../../canvas/widgets";
import { shownText } from "../../document";
import { translate, translateMessage } from "../i18n";

export interface Toast {
  message: string;
  error?: boolean;
}

export interface ToastNoticeProps {
  toast: Toast;
  onDismiss: () => void;
}

export function ToastNotice({ toast, onDismiss }: ToastNoticeProps) {
  return (
    <div className={toast.error ? "toast toast-error" : "toast"} role={toast.error ? "alert" : "status"}>
      <span className="toast-message">{shownText(translateMessage(toast.message))}</span>
      <IconButton icon={X} label={translate("关闭提示")} onClick={() => onDismiss()} />
    </div>
  );
}
