// The PNG export's dialog: the margins, the resulting picture size, and the
// export itself (drawing the snapshot and handing the PNG to be saved).
import { useRef, useState, type FormEvent } from "react";
import { saveCanvasPng } from "../document/files";
import { ProjectDialog } from "../shell/dialogs";
import { translate, translateMessage } from "../shell/i18n";
import type { CanvasSnapshot } from "./canvasSnapshot";
import { computePngExportSize, pngExportDefaultMargin } from "./pngExportSize";
import { pngEncodeFailedMessage, renderSnapshotPng } from "./snapshotRender";

export interface PngExportDialogProps {
  snapshot: CanvasSnapshot;
  /** The name the saved picture is proposed under. */
  name: string;
  /** The open project's file on the desktop, in whose folder the save dialog starts. */
  projectPath?: string;
  onClose: () => void;
}

function failureMessage(error: unknown): string | undefined {
  if (typeof error === "string") return error;
  if (error instanceof Error && error.message !== "") return error.message;
  return undefined;
}

export function PngExportDialog({ snapshot, name, projectPath, onClose }: PngExportDialogProps) {
  const [marginX, setMarginX] = useState(String(pngExportDefaultMargin));
  const [marginY, setMarginY] = useState(String(pngExportDefaultMargin));
  const [exporting, setExporting] = useState(false);
  const [error, setError] = useState<string | undefined>(undefined);
  const running = useRef(false);
  const submitButton = useRef<HTMLButtonElement>(null);

  const size = marginX.trim() !== "" && marginY.trim() !== "" ? computePngExportSize(snapshot.bounds, Number(marginX), Number(marginY)) : undefined;

  const close = () => {
    if (!running.current) onClose();
  };

  const exportPng = async (event: FormEvent) => {
    event.preventDefault();
    if (!size || running.current) return;
    running.current = true;
    setError(undefined);
    setExporting(true);
    let saved = false;
    try {
      saved = await saveCanvasPng(await renderSnapshotPng(snapshot, size), name, projectPath);
    } catch (failure) {
      const message = failureMessage(failure);
      setError(message === undefined ? translate(pngEncodeFailedMessage) : translate("无法导出 PNG：{0}", translateMessage(message)));
    } finally {
      running.current = false;
      setExporting(false);
    }
    if (saved) onClose();
  };

  return (
    <ProjectDialog title={translate("导出高清 PNG")} className="png-export-dialog" onClose={close} initialFocus={submitButton}>
      <form className="png-export-form" onSubmit={(event) => void exportPng(event)}>
        <div className="png-export-margins">
          {(
            [
              ["水平留边（%）", marginX, setMarginX],
              ["垂直留边（%）", marginY, setMarginY],
            ] as const
          ).map(([label, value, setValue]) => (
            <label key={label} className="field">
              <span className="field-label">{translate(label)}</span>
              <input
                type="number"
                min={0}
                step="any"
                inputMode="decimal"
                required
                value={value}
                disabled={exporting}
                onChange={(event) => setValue(event.currentTarget.value)}
              />
            </label>
          ))}
        </div>
        <p>{translate("按内容宽高的百分比在对应两侧留边。")}</p>
        <p role="status" className="png-export-size">
          {size ? translate("图片尺寸：{0} × {1} 像素", size.width, size.height) : translate("请调整留边，确保图片尺寸有效。")}
        </p>
        {error !== undefined && (
          <p role="alert" className="cloud-error">
            {error}
          </p>
        )}
        <div className="dialog-actions">
          <button type="button" className="outline-button" disabled={exporting} onClick={close}>
            {translate("取消")}
          </button>
          <button ref={submitButton} type="submit" className="outline-button save-button" disabled={exporting || !size}>
            {translate(exporting ? "正在导出…" : "导出 PNG")}
          </button>
        </div>
      </form>
    </ProjectDialog>
  );
}
