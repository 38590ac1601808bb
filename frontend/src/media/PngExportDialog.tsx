// The PNG export's dialog: the margins, the resulting picture size, and the
// export itself (drawing the snapshot with its progress shown, which Cancel
// stops, and handing the PNG to be saved).
import { useEffect, useRef, useState, type FormEvent } from "react";
import { saveCanvasPng } from "../document/files";
import { ProjectDialog } from "../shell/dialogs";
import { translate, translateMessage } from "../shell/i18n";
import type { CanvasSnapshot } from "./canvasSnapshot";
import { computePngExportSize, pngExportDefaultMargin } from "./pngExportSize";
import { preparePngEncoder } from "./pngEncode";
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
  /** Percent of the picture made (drawn and encoded), while it is being made. */
  const [progress, setProgress] = useState<number | undefined>(undefined);
  const running = useRef(false);
  const drawing = useRef<AbortController | undefined>(undefined);
  const submitButton = useRef<HTMLButtonElement>(null);

  const size = marginX.trim() !== "" && marginY.trim() !== "" ? computePngExportSize(snapshot.bounds, Number(marginX), Number(marginY)) : undefined;

  useEffect(() => () => drawing.current?.abort(), []);

  const close = () => {
    if (!running.current) onClose();
  };

  /** Cancel: closes the dialog, and stops the export while its picture is being drawn (nothing is saved then). */
  const cancel = () => {
    if (drawing.current) {
      drawing.current.abort();
      drawing.current = undefined;
      running.current = false;
      onClose();
    } else close();
  };

  const exportPng = async (event: FormEvent) => {
    event.preventDefault();
    if (!size || running.current) return;
    running.current = true;
    setError(undefined);
    setExporting(true);
    let saved = false;
    const stop = new AbortController();
    drawing.current = stop;
    setProgress(0);
    performance.mark("png export start");
    preparePngEncoder();
    // The picture is made while the save dialog (on the desktop) asks where it goes.
    const picture = renderSnapshotPng(snapshot, size, { signal: stop.signal, onProgress: (done) => setProgress(Math.floor(done * 100)) }).then((png) => {
      performance.mark("png export drawn");
      // A save under way cannot be called back: Cancel waits until it has answered.
      if (drawing.current === stop) drawing.current = undefined;
      if (!stop.signal.aborted) setProgress(undefined);
      return png;
    });
    picture.catch(() => undefined);
    try {
      saved = await saveCanvasPng(picture, name, projectPath);
    } catch (failure) {
      if (stop.signal.aborted) return;
      const message = failureMessage(failure);
      setError(message === undefined ? translate(pngEncodeFailedMessage) : translate("无法导出 PNG：{0}", translateMessage(message)));
    } finally {
      performance.mark("png export end");
      if (drawing.current === stop) drawing.current = undefined;
      if (!stop.signal.aborted) {
        // A cancelled save dialog or a failure leaves no picture being made.
        if (!saved) stop.abort();
        running.current = false;
        setExporting(false);
        setProgress(undefined);
      }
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
        {progress !== undefined && <progress className="png-export-progress" max={100} value={progress} aria-label={translate("导出进度")} />}
        {error !== undefined && (
          <p role="alert" className="cloud-error">
            {error}
          </p>
        )}
        <div className="dialog-actions">
          <button type="button" className="outline-button" disabled={exporting && progress === undefined} onClick={cancel}>
            {translate("取消")}
          </button>
          <button ref={submitButton} type="submit" className="outline-button save-button" disabled={exporting || !size}>
            {progress !== undefined ? translate("正在导出… {0}%", progress) : translate(exporting ? "正在导出…" : "导出 PNG")}
          </button>
        </div>
      </form>
    </ProjectDialog>
  );
}
