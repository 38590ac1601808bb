// The small notice over the canvas area while a project is being opened: the
// page is working on a large file. It fades in only after a moment, so a
// quick open shows nothing.
import { LoaderCircle } from "lucide-react";
import { translate } from "../i18n";

export function OpeningNotice() {
  return (
    <div className="opening-notice" role="status" aria-live="polite">
      <LoaderCircle size={15} aria-hidden="true" />
      <span>{translate("正在打开项目…")}</span>
    </div>
  );
}
