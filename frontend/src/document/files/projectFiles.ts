// Opening and saving project files. On the desktop the host's project
// commands show the native dialogs and do the disk work; in a browser the
// File System Access pickers do, with a file input for opening and a
// download for saving as where the browser has no picker or refuses it.
import { beginCommand, invokeCommand, isDesktop } from "../../host/bridge";
import { getLanguage, translate } from "../../shell/i18n/language";
import { checkedProjectPieces } from "../saveCheck";
import type { Project } from "../types";
import { downloadBlob, filePickers, isAbortError, isSecurityError, projectFileType, writeFileHandle } from "./browserFiles";
import { projectFileName } from "./fileNames";
import { nextPageTurn, pauseWhenLong, type StepPause } from "./pageTurn";
import { projectBodyInParts, projectSaveBody } from "./projectBody";

/** Where a local project is saved. */
export type ProjectTarget =
  /** A file on disk, by the path the host returned when it was opened or saved as. */
  | { kind: "desktop"; path: string }
  /** A file chosen in a browser picker. */
  | { kind: "browser"; handle: FileSystemFileHandle }
  /** Only a name: a file read through the file input, or a download; it cannot be written back. */
  | { kind: "read-only"; name: string };

/** A project file as read, with where it can be saved back. */
export interface OpenedProjectFile {
  contents: string;
  target: ProjectTarget;
}

/** The host's reply for an opened project file. */
export interface ProjectFileReply {
  contents: string;
  path: string;
}

/** The answer of `pickProjectFile` that asks the caller to let the user choose through a file input. */
export const fileInputFallback = "file-input";
export type PickedProjectFile = OpenedProjectFile | null | typeof fileInputFallback;

export const readOnlyTargetMessage = "当前浏览器无法直接写回「{0}」，请使用「另存为」。";

/** The opened file of a host reply: its contents, saved back to the path the host gave. */
export function toOpenedFile(reply: ProjectFileReply): OpenedProjectFile {
  return { contents: reply.contents, target: { kind: "desktop", path: reply.path } };
}

/**
 * Lets the user choose a project file. Null when the user cancelled;
 * "file-input" when a browser cannot show its picker here, so the caller
 * must offer a file input instead.
 */
export async function pickProjectFile(): Promise<PickedProjectFile> {
  if (isDesktop) {
    const reply = await invokeCommand<ProjectFileReply | null>("open_project", { language: getLanguage() });
    return reply ? toOpenedFile(reply) : null;
  }
  const { showOpenFilePicker } = filePickers();
  if (!showOpenFilePicker) return fileInputFallback;
  let handles: FileSystemFileHandle[];
  try {
    handles = await showOpenFilePicker({ multiple: false, types: [projectFileType()] });
  } catch (error) {
    if (isAbortError(error)) return null;
    if (isSecurityError(error)) return fileInputFallback;
    throw error;
  }
  const handle = handles[0];
  if (!handle) return null;
  const file = await handle.getFile();
  return { contents: await file.text(), target: { kind: "browser", handle } };
}

/**
 * Writes the project back to where it came from. The text is checked first:
 * a project that would not open again is not written, and the message that
 * opening it would give is thrown instead.
 */
export async function writeProjectToTarget(target: ProjectTarget, project: Project): Promise<void> {
  if (target.kind === "desktop") {
    // The text crosses to the host in parts while it is still being written
    // and checked; the host writes the file only once the check has passed
    // and the last part has gone, and forgets the parts of a failed check.
    const body = projectBodyInParts(beginCommand("save_project"), { path: target.path });
    try {
      await checkedProjectPieces(project, pauseWhenLong(), body);
    } catch (error) {
      body.drop();
      throw error;
    }
    await body.finish();
    return;
  }
  const pieces = await checkedProjectPieces(project, pauseWhenLong());
  if (target.kind === "read-only") throw new Error(translate(readOnlyTargetMessage, target.name));
  await writeFileHandle(target.handle, pieces.join(""));
}

/** The file of a target on the desktop; nothing for any other target. */
export function desktopTargetPath(target: ProjectTarget | null): string | undefined {
  return target?.kind === "desktop" ? target.path : undefined;
}

/**
 * Lets the user choose a new file for the project and writes it there; in a
 * browser without a usable save picker the project is downloaded. Returns the
 * new target, or null when the user cancelled. On the desktop the dialog
 * starts in the folder of `projectPath`, the open project's file, when there
 * is one.
 */
export async function saveProjectToNewTarget(project: Project, projectPath?: string): Promise<ProjectTarget | null> {
  // The choice of where to save has just closed: its drawing comes first, in
  // a task of its own. Waiting for its frame too would leave the page idle
  // for as long as WebKit takes to draw the editor again (about 100 ms at
  // 20,000 nodes).
  await nextPageTurn();
  const pause = pauseWhenLong();
  const pieces = await checkedProjectPieces(project, pause);
  const filename = projectFileName(project);
  if (isDesktop) {
    // The host's dialog comes first and the text follows to the place chosen
    // there, so that the dialog does not wait for a large text to cross, and a
    // cancelled dialog sends nothing.
    const chosen = await invokeCommand<{ choice: string } | null>("save_project_as", {
      filename,
      language: getLanguage(),
      projectPath,
      choose: true,
    });
    if (!chosen) return null;
    const path = await invokeCommand<string>("save_project_as", projectSaveBody({ choice: chosen.choice }, pieces));
    return { kind: "desktop", path };
  }
  const { showSaveFilePicker } = filePickers();
  if (showSaveFilePicker) {
    let handle: FileSystemFileHandle | undefined;
    try {
      handle = await showSaveFilePicker({ suggestedName: filename, types: [projectFileType()] });
    } catch (error) {
      if (isAbortError(error)) return null;
      if (!isSecurityError(error)) throw error;
    }
    if (handle) {
      await writeFileHandle(handle, pieces.join(""));
      return { kind: "browser", handle };
    }
  }
  const blob = await textBlob(pieces, pause);
  // The click's style and layout pass runs in a task of its own.
  if (pause.due()) await pause();
  downloadBlob(blob, filename);
  return { kind: "read-only", name: filename };
}

/** How many UTF-16 units of the text go into one part of its Blob. */
const blobPart = 1 << 20;

/**
 * The text as a Blob, made a part at a time with the page turned between
 * parts when due: WebKit copies a Blob's bytes as it is made, 24 MB in one
 * step of about 100 ms, where parts of 1 MB take a few ms each.
 */
async function textBlob(pieces: readonly string[], pause: StepPause): Promise<Blob> {
  const parts: Blob[] = [];
  for (let start = 0; start < pieces.length; ) {
    if (pause.due()) await pause();
    let end = start;
    for (let units = 0; end < pieces.length && units < blobPart; end++) units += pieces[end]!.length;
    parts.push(new Blob(pieces.slice(start, end)));
    start = end;
  }
  return new Blob(parts, { type: "application/json;charset=utf-8" });
}
