// The browser's own ways to files: the File System Access pickers where the
// browser has them, writable streams on their handles, and downloads.
import { translate } from "../../shell/i18n/language";

/** One entry of a picker's type list. */
export interface PickerFileType {
  description: string;
  accept: Record<string, string[]>;
}

interface OpenPickerOptions {
  multiple?: boolean;
  types?: PickerFileType[];
}

interface SavePickerOptions {
  suggestedName?: string;
  types?: PickerFileType[];
}

/** The pickers of the File System Access API, present only in some browsers. */
export interface FilePickers {
  showOpenFilePicker?: (options?: OpenPickerOptions) => Promise<FileSystemFileHandle[]>;
  showSaveFilePicker?: (options?: SavePickerOptions) => Promise<FileSystemFileHandle>;
}

/** The browser's pickers, each missing when the browser lacks it. */
export function filePickers(): FilePickers {
  const scope = globalThis as FilePickers;
  return {
    showOpenFilePicker: typeof scope.showOpenFilePicker === "function" ? scope.showOpenFilePicker.bind(globalThis) : undefined,
    showSaveFilePicker: typeof scope.showSaveFilePicker === "function" ? scope.showSaveFilePicker.bind(globalThis) : undefined,
  };
}

/** The one file type both pickers offer: Vellicor projects, ".vellicor" or ".json". */
export function projectFileType(): PickerFileType {
  return { description: translate("Vellicor 项目"), accept: { "application/json": [".vellicor", ".json"] } };
}

function isDomException(error: unknown, name: string): boolean {
  return typeof DOMException !== "undefined" && error instanceof DOMException && error.name === name;
}

/** True when the user closed a browser picker without choosing. */
export function isAbortError(error: unknown): boolean {
  return isDomException(error, "AbortError");
}

/** True when the browser refuses a picker here (no secure context, no user gesture). */
export function isSecurityError(error: unknown): boolean {
  return isDomException(error, "SecurityError");
}

/**
 * Writes the text to the file through a writable stream. When writing or
 * closing fails the stream is aborted (so no half-written stream stays open)
 * and the first error is thrown.
 */
export async function writeFileHandle(handle: FileSystemFileHandle, text: string): Promise<void> {
  const stream = await handle.createWritable();
  try {
    await stream.write(text);
    await stream.close();
  } catch (error) {
    try {
      await stream.abort();
    } catch {
      // The first error is the one that matters.
    }
    throw error;
  }
}

/** How long a download's object URL stays valid. */
export const downloadUrlLifetime = 15000;

/** Starts a download of the blob under the file name. */
export function downloadBlob(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), downloadUrlLifetime);
  }
}
