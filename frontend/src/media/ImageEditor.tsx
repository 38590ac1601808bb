// The inspector's form for an image node's picture: link a path or address,
// choose a local picture, embed it into the project or keep only its link,
// and clear it. One operation runs at a time; a new value aborts it.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { Brush, FolderOpen, Link2, Paperclip } from "lucide-react";
import { invokeCommand, isDesktop } from "../host/bridge";
import { IconButton } from "../canvas/widgets";
import { getLanguage, translate } from "../shell/i18n";
import { useImageContext } from "./ImageContext";
import { embedImageFile, imageNameFromLink, readImageBlob } from "./imageFiles";
import { classifyLinkTarget, imageMimeType, imagePathMessage, imageReferenceSchema, type ImageReference } from "./imageReference";

export const linkedImageUnreadableMessage = "无法读取链接图片以嵌入。请检查图片权限或选择本地图片。";
export const chooseLinkedFileMessage = "请先选择用于此链接的本地图片。";
export const unembedWithoutLinkMessage = "取消嵌入前请填写图片链接。";
export const unsupportedPickedFileMessage = "请选择受支持的图片文件。";

/** What an operation gives when it ends without a new reference (cancelled or aborted). */
const unchanged = Symbol("unchanged");
type Outcome = ImageReference | typeof unchanged;

export interface ImageEditorProps {
  value?: ImageReference;
  onChange: (image: ImageReference | undefined) => void;
}

export function ImageEditor({ value, onChange }: ImageEditorProps) {
  const { projectPath, browserFiles, bindBrowserImage, reportError } = useImageContext();
  const [field, setField] = useState(value?.path ?? "");
  const [busy, setBusy] = useState(false);
  const running = useRef<AbortController | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const latest = useRef({ onChange, reportError });
  latest.current = { onChange, reportError };
  const embedded = value?.mode === "embedded";

  // A new value or project starts afresh: the field shows the reference's path and a running operation is dropped.
  useEffect(() => {
    setField(value?.path ?? "");
    setBusy(false);
    running.current?.abort();
    running.current = null;
  }, [value, projectPath]);

  useEffect(() => () => running.current?.abort(), []);

  const run = (operation: (signal: AbortSignal) => Promise<Outcome>) => {
    if (running.current) return;
    const controller = new AbortController();
    running.current = controller;
    setBusy(true);
    const current = () => running.current === controller && !controller.signal.aborted;
    operation(controller.signal)
      .then(
        (outcome) => {
          if (outcome !== unchanged && current()) latest.current.onChange(outcome);
        },
        (error: unknown) => {
          if (!controller.signal.aborted) latest.current.reportError(error);
        },
      )
      .finally(() => {
        if (running.current !== controller) return;
        running.current = null;
        setBusy(false);
      });
  };

  const apply = async (path: string, embed: boolean, signal: AbortSignal, picked?: File): Promise<Outcome> => {
    const checked = imageReferenceSchema.safeParse({ mode: "link", path });
    if (!checked.success || checked.data.mode !== "link") throw new Error(imagePathMessage);
    const link = checked.data;
    if (!embed) return link;
    const target = classifyLinkTarget(link.path)!;
    let block: Blob;
    if (target.kind === "web") {
      try {
        const response = await fetch(target.value, { credentials: "omit", referrerPolicy: "no-referrer", signal });
        if (!response.ok) throw new Error(String(response.status));
        block = await response.blob();
      } catch {
        throw new Error(linkedImageUnreadableMessage);
      }
    } else if (isDesktop) {
      block = await readImageBlob(target.value, projectPath);
    } else {
      const file = picked ?? browserFiles.get(link.path);
      if (!file) throw new Error(chooseLinkedFileMessage);
      block = file;
    }
    if (signal.aborted) return unchanged;
    return embedImageFile(block, picked?.name ?? imageNameFromLink(target), link.path);
  };

  const blank = field.trim() === "";

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy || blank) return;
    const path = field;
    run((signal) => apply(path, embedded, signal));
  };

  const choose = () => {
    if (!isDesktop) {
      fileInput.current?.click();
      return;
    }
    run(async (signal) => {
      const chosen = await invokeCommand<string | null>("choose_image_path", { language: getLanguage() });
      if (chosen === null || signal.aborted) return unchanged;
      return apply(chosen, embedded, signal);
    });
  };

  const toggleEmbedding = () => {
    const path = field.trim() || value?.path || "";
    if (embedded && path === "") {
      reportError(new Error(unembedWithoutLinkMessage));
      return;
    }
    run((signal) => apply(path, !embedded, signal));
  };

  const pickFile = (input: HTMLInputElement) => {
    const file = input.files?.[0];
    input.value = "";
    if (!file) return;
    if (imageMimeType(file.name, file.type) === undefined) {
      reportError(new Error(unsupportedPickedFileMessage));
      return;
    }
    const typed = field.trim();
    const key = classifyLinkTarget(typed)?.kind === "file" ? typed : file.name;
    bindBrowserImage(key, file);
    run((signal) => apply(key, embedded, signal, file));
  };

  return (
    <form className="image-editor" onSubmit={submit}>
      <label className="field">
        <span className="field-label">{translate("图片路径")}</span>
        <input
          type="text"
          value={field}
          disabled={busy}
          placeholder={translate("本地路径或 https://…")}
          onChange={(event) => setField(event.currentTarget.value)}
        />
      </label>
      <div className="image-editor-actions">
        <button type="submit" className="outline-button" disabled={busy || blank}>
          <Link2 size={16} aria-hidden="true" />
          <span>{translate("使用链接")}</span>
        </button>
        <button type="button" className="outline-button" disabled={busy} onClick={choose}>
          <FolderOpen size={16} aria-hidden="true" />
          <span>{translate("选择本地图片")}</span>
        </button>
        <IconButton
          icon={Paperclip}
          label={translate("嵌入图片到项目")}
          title={translate(embedded ? "图片已嵌入项目。单击后仅保存图片链接。" : "单击将图片内容保存到项目文件。")}
          aria-pressed={embedded}
          disabled={busy || (value === undefined && blank)}
          onClick={toggleEmbedding}
        />
        {value && <IconButton icon={Brush} className="image-clear" label={translate("清除图片")} disabled={busy} onClick={() => onChange(undefined)} />}
      </div>
      {value && (
        <p className="muted image-editor-status">
          {value.mode === "embedded" ? `${translate("已嵌入")} ${value.name}` : translate("仅保存图片链接")}
        </p>
      )}
      {!isDesktop && (
        <input
          ref={fileInput}
          type="file"
          className="hidden-file"
          accept="image/*"
          tabIndex={-1}
          aria-label={translate("选择用于链接的图片文件")}
          onChange={(event) => pickFile(event.currentTarget)}
        />
      )}
    </form>
  );
}
