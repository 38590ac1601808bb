// Handing an exported canvas picture to the host's save dialog, or in a
// browser to a download.
import { invokeCommand, isDesktop } from "../../host/bridge";
import { getLanguage, type Language } from "../../shell/i18n/language";
import { downloadBlob } from "./browserFiles";
import { pngFileName } from "./fileNames";

/** The header line in front of the picture's bytes, keys in this order. */
export interface PngExportHeader {
  filename: string;
  language: Language;
  /** The save dialog alone, before the picture: the body has no bytes after the header. */
  choose?: true;
  /** The open project's file, in whose folder the save dialog starts. */
  projectPath?: string;
}

/** The header of a picture sent to the place the save dialog shown alone answered. */
export interface PngChoiceHeader {
  choice: string;
}

/** The host looks for the header's line feed among the body's first bytes, this many. */
const pngHeadBytes = 1024;

/**
 * The header line of `save_canvas_png`'s raw body: the compact header JSON
 * and a line feed. A project path too long for the header is left out: the
 * dialog then starts where it would without a project.
 */
function pngHeadLine(header: PngExportHeader | PngChoiceHeader): Uint8Array<ArrayBuffer> {
  const encoder = new TextEncoder();
  const head = encoder.encode(JSON.stringify(header) + "\n");
  if (head.length <= pngHeadBytes || !("projectPath" in header)) return head;
  return encoder.encode(JSON.stringify({ ...header, projectPath: undefined }) + "\n");
}

/** The raw body of `save_canvas_png`: the header line, then the PNG bytes. */
export function pngExportBody(header: PngExportHeader, png: Uint8Array): Uint8Array {
  const head = pngHeadLine(header);
  const body = new Uint8Array(head.length + png.length);
  body.set(head, 0);
  body.set(png, head.length);
  return body;
}

/** The body that sends the picture to the place the dialog shown alone answered; the picture's bytes are copied once. */
export async function pngChoiceBody(choice: string, png: Blob): Promise<Uint8Array> {
  return new Uint8Array(await new Blob([pngHeadLine({ choice }), png]).arrayBuffer());
}

/**
 * Saves an exported canvas picture named after the title. True when it was
 * saved or its download started; false when the user cancelled the save
 * dialog. On the desktop the dialog starts in the folder of `projectPath`,
 * the open project's file, when there is one, and shows at once: `picture`
 * may still be being made, and is sent once the user has chosen where it
 * goes (after a cancelled dialog it is not waited for).
 */
export async function saveCanvasPng(picture: Blob | Promise<Blob>, title: string, projectPath?: string): Promise<boolean> {
  const filename = pngFileName(title);
  if (!isDesktop) {
    downloadBlob(await picture, filename);
    return true;
  }
  const header: PngExportHeader = { filename, language: getLanguage(), choose: true, projectPath };
  const chosen = await invokeCommand<{ choice: string } | null>("save_canvas_png", pngHeadLine(header));
  if (chosen === null) return false;
  return (await invokeCommand<boolean>("save_canvas_png", await pngChoiceBody(chosen.choice, await picture))) === true;
}
