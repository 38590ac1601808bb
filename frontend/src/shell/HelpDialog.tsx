// The help dialog: the table of keyboard shortcuts and canvas controls, and
// how to let another program drive the editor.
import { useRef } from "react";
import { X } from "lucide-react";
import { IconButton } from "../canvas/widgets";
import { useModalDialog } from "./dialogs/useModalDialog";
import { getLanguage, translate, useLanguage } from "./i18n";
import { shortcutRows } from "./shortcutRows";

export interface HelpDialogProps {
  onClose: () => void;
}

function AutomationNote() {
  const option = <kbd>vellicor --automation FOLDER</kbd>;
  const guide = <code>AI-CLI.md</code>;
  if (getLanguage() === "en") {
    return (
      <p className="shortcuts-note">
        Start the editor as {option} to let another program drive it through request files in that folder. See {guide} for the
        requests, the replies and every operation.
      </p>
    );
  }
  return (
    <p className="shortcuts-note">
      用 {option} 启动编辑器后，其他程序即可通过该文件夹中的请求文件驱动编辑器。请求、回复和全部操作的说明见 {guide}。
    </p>
  );
}

export function HelpDialog({ onClose }: HelpDialogProps) {
  useLanguage();
  const dialog = useRef<HTMLDialogElement>(null);
  const handlers = useModalDialog(dialog, onClose, ".shortcuts-close");
  return (
    <dialog ref={dialog} className="replace-dialog shortcuts-dialog" aria-labelledby="shortcuts-title" {...handlers}>
      <div className="shortcuts-heading">
        <h2 id="shortcuts-title">{translate("快捷键与画布操作")}</h2>
        <IconButton className="shortcuts-close" icon={X} label={translate("关闭帮助")} onClick={() => onClose()} />
      </div>
      <dl className="shortcut-list">
        {shortcutRows.map(([keys, description]) => (
          <div key={keys} className="shortcut-row">
            <dt>
              <kbd>{translate(keys)}</kbd>
            </dt>
            <dd>{translate(description)}</dd>
          </div>
        ))}
      </dl>
      <AutomationNote />
    </dialog>
  );
}
