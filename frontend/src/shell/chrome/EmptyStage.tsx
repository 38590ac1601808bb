// What the canvas area shows when no canvas is open.
import { translate } from "../i18n";

export interface EmptyStageProps {
  hasProject: boolean;
  /** A project is being opened: the message gives way to the opening notice. */
  opening?: boolean;
}

export function EmptyStage({ hasProject, opening = false }: EmptyStageProps) {
  const title = translate(hasProject ? "没有打开的画布" : "未打开项目");
  const hint = translate(hasProject ? "从标签栏打开或新建画布" : "从文件菜单新建或打开项目");
  return (
    <section className={opening ? "stage stage-empty opening" : "stage stage-empty"} aria-label={title}>
      <div className="stage-empty-message">
        <strong>{title}</strong>
        <span>{hint}</span>
      </div>
    </section>
  );
}
