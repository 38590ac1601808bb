// Pictures as bytes: a local picture read by the desktop host, the file name
// a link stands for, and a picture embedded into the project document.
import { invokeCommand } from "../host/bridge";
import { imageMimeType, imageReferenceSchema, type EmbeddedImage, type LinkTarget } from "./imageReference";

export const emptyOrUnsupportedImageMessage = "图片文件为空或格式不受支持。";
export const embedFailedMessage = "无法嵌入图片。";

/** Reads a local picture through the host; rejects with the host's message. */
export async function readImageBlob(target: string, projectPath?: string): Promise<Blob> {
  const args: Record<string, unknown> = { target };
  if (projectPath !== undefined) args.projectPath = projectPath;
  const reply = await invokeCommand<ArrayBuffer | ArrayBufferView | number[]>("read_image_path", args);
  const type = imageMimeType(target) ?? "";
  if (reply instanceof ArrayBuffer || ArrayBuffer.isView(reply)) return new Blob([reply as BlobPart], { type });
  return new Blob([Uint8Array.from(reply)], { type });
}

function decodedName(piece: string): string {
  try {
    return decodeURIComponent(piece);
  } catch {
    return piece;
  }
}

/** The file name a link stands for: the last piece of its path, "image" when that is empty. */
export function imageNameFromLink(target: LinkTarget): string {
  let path: string;
  if (target.kind === "web" || /^file:/i.test(target.value)) {
    try {
      path = new URL(target.value).pathname;
    } catch {
      path = target.value;
    }
  } else {
    path = target.value.replaceAll("\\", "/");
  }
  const last = path.slice(path.lastIndexOf("/") + 1);
  return last === "" ? "image" : decodedName(last);
}

function readDataUrl(block: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error(embedFailedMessage));
    reader.readAsDataURL(block);
  });
}

/** The picture as an embedded image reference; rejects for an empty block or an unknown type. */
export async function embedImageFile(block: Blob, name: string, path: string): Promise<EmbeddedImage> {
  const mimeType = imageMimeType(name, block.type);
  if (!mimeType || block.size === 0) throw new Error(emptyOrUnsupportedImageMessage);
  let url: string;
  try {
    url = await readDataUrl(block);
  } catch {
    throw new Error(embedFailedMessage);
  }
  const checked = imageReferenceSchema.safeParse({ mode: "embedded", name, mimeType, data: url.slice(url.indexOf(",") + 1), path });
  if (!checked.success || checked.data.mode !== "embedded") throw new Error(emptyOrUnsupportedImageMessage);
  return checked.data;
}
