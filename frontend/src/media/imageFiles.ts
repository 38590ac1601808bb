// Pictures as bytes: a local picture read by the desktop host, the file name
// a link stands for, and a picture embedded into the project document.
import { invokeCommand } from "../host/bridge";
import { imageMimeType, imageReferenceSchema, type EmbeddedImage, type LinkTarget } from "./imageReference";

export const emptyOrUnsupportedImageMessage = "图片文件为空或格式不受支持。";
export const embedFailedMessage = "无法嵌入图片。";

/**
 * The most bytes of a local picture asked of the host at once. The web view
 * passes a command's reply to the page along the same channel as the user's
 * clicks and keys, in the order they came: a picture of tens of megabytes
 * read in one reply held the next click for seconds. Each part is asked for
 * once the one before has come, so a click waits for one part at most.
 */
export const imagePartBytes = 2 << 20;

/** Reads a local picture through the host, part after part; rejects with the host's message. */
export async function readImageBlob(target: string, projectPath?: string): Promise<Blob> {
  const args: Record<string, unknown> = { target, length: imagePartBytes };
  if (projectPath !== undefined) args.projectPath = projectPath;
  const parts: Blob[] = [];
  for (let offset = 0; ; ) {
    const reply = await invokeCommand<ArrayBuffer | ArrayBufferView | number[]>("read_image_path", { ...args, offset });
    const bytes = reply instanceof ArrayBuffer || ArrayBuffer.isView(reply) ? reply : Uint8Array.from(reply);
    // Each part is copied into a blob as it comes: no one task copies the whole picture.
    parts.push(new Blob([bytes as BlobPart]));
    offset += bytes.byteLength;
    if (bytes.byteLength !== imagePartBytes) break;
  }
  return new Blob(parts, { type: imageMimeType(target) ?? "" });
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
