// Image references (the picture of an image node, linked or embedded) and the
// classification of a typed path or address as a file or web target.
import { z } from "../document/zod";

export type LinkTarget = { kind: "file" | "web"; value: string };

export type LinkedImage = { mode: "link"; path: string };
export type EmbeddedImage = { mode: "embedded"; name: string; mimeType: string; data: string; path?: string };
export type ImageReference = LinkedImage | EmbeddedImage;

/** Image file extensions and their MIME types, in this order. */
export const imageMimeTypes: ReadonlyMap<string, string> = new Map([
  ["png", "image/png"],
  ["jpg", "image/jpeg"],
  ["jpeg", "image/jpeg"],
  ["gif", "image/gif"],
  ["webp", "image/webp"],
  ["bmp", "image/bmp"],
  ["avif", "image/avif"],
  ["svg", "image/svg+xml"],
  ["ico", "image/x-icon"],
]);

/** The MIME types accepted for embedded images (eight distinct types). */
export const acceptedMimeTypes = [...new Set(imageMimeTypes.values())] as [string, ...string[]];

/** The MIME type of a file: the declared one when accepted, else by its last extension. */
export function imageMimeType(fileName: string, declaredType?: string): string | undefined {
  if (declaredType !== undefined && acceptedMimeTypes.includes(declaredType)) return declaredType;
  const pieces = fileName.split(".");
  return imageMimeTypes.get(pieces[pieces.length - 1].toLowerCase());
}

const controlCharacter = /[\u0000-\u001f\u007f]/;
const rootedPath = /^(?:[a-z]:[\\/]|\\\\|\/)/i;
const schemePrefix = /^[a-z][a-z0-9+.-]*:/i;

/**
 * Classifies a path or address: drive, share, rooted and relative paths are
 * files as typed (trimmed); http, https and mailto URLs without credentials are
 * web targets in their normalised form; a plain file URL stays a file URL.
 */
export function classifyLinkTarget(text: string): LinkTarget | undefined {
  const trimmed = text.trim();
  if (trimmed === "" || controlCharacter.test(trimmed)) return undefined;
  if (rootedPath.test(trimmed) || !schemePrefix.test(trimmed)) return { kind: "file", value: trimmed };
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return undefined;
  }
  const credentials = url.username !== "" || url.password !== "";
  switch (url.protocol) {
    case "http:":
    case "https:":
    case "mailto:":
      return credentials ? undefined : { kind: "web", value: url.href };
    case "file:":
      return credentials || url.search !== "" || url.hash !== "" ? undefined : { kind: "file", value: url.href };
    default:
      return undefined;
  }
}

export const imagePathMessage = "请输入本地图片路径、共享路径或 HTTP/HTTPS 图片地址。";

/** Whether a trimmed, non-empty text may be an image path: a file, or an http(s) address. */
export function isImagePath(path: string): boolean {
  const target = classifyLinkTarget(path);
  if (!target) return false;
  return target.kind === "file" || target.value.startsWith("http:") || target.value.startsWith("https:");
}

/** An image path: stored trimmed, a file or an http(s) address. */
export const imagePathSchema = z
  .string()
  .trim()
  .min(1)
  // The empty text already carries the minimum-length issue.
  .refine((path) => path === "" || isImagePath(path), { error: imagePathMessage });

const base64 = /^[A-Za-z0-9+/]+={0,2}$/;

/** Standard base64 without white space: alphabet characters, at most two "=", a length that is a multiple of 4. */
export function isBase64(data: string): boolean {
  return data.length % 4 === 0 && base64.test(data);
}

export const linkedImageSchema = z.strictObject({
  mode: z.literal("link"),
  path: imagePathSchema,
});

export const embeddedImageSchema = z.strictObject({
  mode: z.literal("embedded"),
  name: z.string(),
  mimeType: z.enum(acceptedMimeTypes),
  data: z.string().refine(isBase64),
  path: imagePathSchema.optional(),
});

export const imageReferenceSchema = z.discriminatedUnion("mode", [linkedImageSchema, embeddedImageSchema]);
