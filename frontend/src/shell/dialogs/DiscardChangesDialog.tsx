// The question before an unsaved document is replaced, or before signing out
// of a cloud project with unsaved changes.
import { useRef } from "react";
import { translate } from "../i18n";
import { useModalDialog } from "./useModalDialog";

export interface DiscardChangesDialogProps {
  signingOut: boolean;
  onCancel: () => void;
  onContinue: () => void;
}

export function DiscardChangesDialog({ signingOut, onCancel, onContinue }: DiscardChangesDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const cancel = useRef<HTMLButtonElement>(null);
  const handlers = useModalDialog(dialog, onCancel, cancel);
  return (
    <dialog ref={dialog} className="replace-dialog" aria-labelledby="replace-title" {...handlers}>
      <h2 id="replace-title">{translate(signingOut ? "退出登录" : "放弃未保存的更改？")}</h2>
      <p>{translate(signingOut ? "放弃当前项目的未保存更改并退出登录？" : "继续后会替换当前项目。")}</p>
      <div className="dialog-actions">
        <button ref={cancel} type="button" className="outline-button" onClick={() => onCancel()}>
          {translate("取消")}
        </button>
        <button type="button" className="outline-button save-button" onClick={() => onContinue()}>
          {translate(signingOut ? "确认" : "继续")}
        </button>
      </div>
    </dialog>
  );
}
