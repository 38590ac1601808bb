// The picture inside an image node: embedded bytes, a web address the page
// fetches itself, or a local file read by the host (on the desktop) or picked
// by the user (in a browser).
import { useEffect, useState } from "react";
import { isDesktop } from "../host/bridge";
import { translate, translateMessage } from "../shell/i18n";
import { useImageContext } from "./ImageContext";
import { readImageBlob } from "./imageFiles";
import { classifyLinkTarget, type ImageReference } from "./imageReference";

export const choosePreviewMessage = "在属性面板选择本地图片以预览";
const readFailedMessage = "无法读取图片";

export interface NodeImageProps {
  image?: ImageReference;
  title: string;
}

interface Loaded {
  url?: string;
  error?: string;
}

export function NodeImage({ image, title }: NodeImageProps) {
  const { projectPath, browserFiles } = useImageContext();
  const [failed, setFailed] = useState<string | undefined>(undefined);
  const [loaded, setLoaded] = useState<Loaded>({});

  const embedded = image?.mode === "embedded" ? `data:${image.mimeType};base64,${image.data}` : undefined;
  const linkPath = image?.mode === "link" ? image.path : undefined;
  const target = linkPath === undefined ? undefined : classifyLinkTarget(linkPath);
  const fileTarget = target?.kind === "file" ? target.value : undefined;
  const boundFile = !isDesktop && linkPath !== undefined && fileTarget !== undefined ? browserFiles.get(linkPath) : undefined;

  useEffect(() => {
    setLoaded({});
    if (fileTarget === undefined) return;
    let current = true;
    let url: string | undefined;
    const show = (block: Blob) => {
      if (!current) return;
      url = URL.createObjectURL(block);
      setLoaded({ url });
    };
    if (isDesktop) {
      readImageBlob(fileTarget, projectPath).then(show, (error: unknown) => {
        if (current) setLoaded({ error: typeof error === "string" ? error : readFailedMessage });
      });
    } else if (boundFile) {
      show(boundFile);
    } else {
      setLoaded({ error: choosePreviewMessage });
    }
    return () => {
      current = false;
      if (url !== undefined) URL.revokeObjectURL(url);
    };
  }, [fileTarget, projectPath, boundFile]);

  const source = embedded ?? (target?.kind === "web" ? target.value : loaded.url);
  // A display failure belongs to the source that failed.
  const displayFailed = source !== undefined && failed === source;

  if (source !== undefined && !displayFailed) {
    return <img src={source} alt={title} draggable={false} referrerPolicy="no-referrer" onError={() => setFailed(source)} />;
  }
  let text: string;
  if (displayFailed) text = translate("无法显示图片");
  else if (loaded.error !== undefined) text = translateMessage(loaded.error);
  else if (image) text = translate("正在加载图片…");
  else text = translate("在属性面板添加图片");
  return <span className="image-placeholder">{text}</span>;
}
