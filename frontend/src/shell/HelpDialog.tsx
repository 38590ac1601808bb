// The help dialog: the table of keyboard shortcuts and canvas controls, and
// where the automation commands are described.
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
  const command = <kbd>vellicor-cli --help</kbd>;
  const guide = <code>AI-CLI.md</code>;
  if (getLanguage() === "en") {
    return (
      <p className="shortcuts-note">
        Run {command} for automation commands. See {guide} for AI usage.
      </p>
    );
  }
  return (
    <p className="shortcuts-note">
      自动化命令可通过 {command} 查看。AI 操作说明见 {guide}。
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
