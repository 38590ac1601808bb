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
  /** The open project's file, in whose folder the save dialog starts. */
  projectPath?: string;
}

/** The host looks for the header's line feed among the body's first bytes, this many. */
const pngHeadBytes = 1024;

/**
 * The raw body of `save_canvas_png`: the compact header JSON, a line feed,
 * then the PNG bytes. A project path too long for the header is left out:
 * the dialog then starts where it would without a project.
 */
export function pngExportBody(header: PngExportHeader, png: Uint8Array): Uint8Array {
  const encoder = new TextEncoder();
  const plain = { filename: header.filename, language: header.language };
  let head = encoder.encode(JSON.stringify({ ...plain, projectPath: header.projectPath }) + "\n");
  if (head.length > pngHeadBytes) head = encoder.encode(JSON.stringify(plain) + "\n");
  const body = new Uint8Array(head.length + png.length);
  body.set(head, 0);
  body.set(png, head.length);
  return body;
}

/**
 * Saves an exported canvas picture named after the title. True when it was
 * saved or its download started; false when the user cancelled the save dialog.
 * On the desktop the dialog starts in the folder of `projectPath`, the open
 * project's file, when there is one.
 */
export async function saveCanvasPng(png: Blob, title: string, projectPath?: string): Promise<boolean> {
  const filename = pngFileName(title);
  if (!isDesktop) {
    downloadBlob(png, filename);
    return true;
  }
  const body = pngExportBody({ filename, language: getLanguage(), projectPath }, new Uint8Array(await png.arrayBuffer()));
  return (await invokeCommand<boolean>("save_canvas_png", body)) === true;
}
