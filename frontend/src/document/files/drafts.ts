// The draft: a copy of the open local project in browser storage, written
// shortly after every change so that a crash or a closed window loses almost
// nothing, and read back at start (browser mode) or offered for recovery.
//
// Two rules keep the draft from doing harm. A draft that cannot be written
// takes the older draft with it, so stale work is never offered later in
// place of newer work. A stored draft that cannot be read is set aside under
// its own key before anything overwrites it, so its text is never lost.
import { isDesktop } from "../../host/bridge";
import { translate, translateMessage } from "../../shell/i18n/language";
import { isRecord } from "../issues";
import { parseProjectText } from "../read";
import { createSampleProject } from "../sampleProject";
import type { Project } from "../types";
import { newProject } from "../write";
import { reportDraftProblem } from "./draftProblems";
import { workspaceDraftFragments } from "./draftText";
import { readStored, removeStored, writeStored } from "./storage";

export const workspaceDraftKey = "vellicor.workspace.v1";
/** Where the text of a stored draft that could not be read is kept. */
export const unreadableDraftKey = "vellicor.workspace.v1.unreadable";

/** The stored form of the draft, keys in this order. */
export interface WorkspaceDraft {
  /** The document had unsaved changes when the draft was written. */
  dirty: boolean;
  /** The compact project text. */
  contents: string;
}

/** A draft read back from storage. */
export interface StoredDraft {
  project: Project;
  /** The stored draft was marked unsaved, or loading it dropped wires. */
  dirty: boolean;
  /** Duplicate wires into one input that loading dropped. */
  removedInputEdges: number;
}

/** The project-state labels the start document can have (Chinese source texts, translated when shown). */
export type InitialSource = "未打开项目" | "本地草稿" | "示例项目";

/** The document the editor starts with. */
export interface InitialDocument {
  project: Project;
  dirty: boolean;
  source: InitialSource;
  /** Duplicate wires into one input that loading the draft dropped. */
  removedInputEdges?: number;
}

export const draftWriteFailedMessage = "无法在浏览器存储中保留未保存的草稿，较早的草稿已删除。";
export const unreadableDraftKeptMessage = "无法读取本地草稿，其原始内容已另行保留。";
export const unreadableDraftMessage = "无法读取本地草稿。";
export const invalidDraftMessage = "本地草稿的格式无效。";

// What this page has done with the draft so far.
let lastWrite: { project: Project; dirty: boolean } | null = null;
let storedDraftExamined = false;
let writeFailureReported = false;
let lastUnreadable: string | null = null;
// The draft text this page stored last, with the fragments it was joined from.
let lastStored: { fragments: readonly string[]; text: string } | null = null;
/**
 * The length of the shortest draft text the store refused since it last took
 * one. A text at least that long is not offered again while the store holds
 * no draft: it cannot fit either, and offering a project of many megabytes
 * costs the page seconds each time in some engines.
 */
let refusedLength: number | null = null;

/**
 * The stored draft, or null when there is none or it cannot be read. A draft
 * that cannot be read is kept under `unreadableDraftKey` and reported as a
 * draft problem; this never throws.
 */
export function readWorkspaceDraft(): StoredDraft | null {
  storedDraftExamined = true;
  const raw = readStored(workspaceDraftKey);
  if (!raw) return null;
  try {
    return parseDraft(raw);
  } catch (error) {
    setUnreadableDraftAside(raw, error);
    return null;
  }
}

function parseDraft(raw: string): StoredDraft {
  let stored: unknown;
  try {
    stored = JSON.parse(raw);
  } catch {
    throw new Error(invalidDraftMessage);
  }
  if (!isRecord(stored) || typeof stored.contents !== "string") throw new Error(invalidDraftMessage);
  let removedInputEdges = 0;
  const project = parseProjectText(stored.contents, {
    onRemovedInputEdges: (count) => {
      removedInputEdges = count;
    },
  });
  return { project, dirty: stored.dirty === true || removedInputEdges > 0, removedInputEdges };
}

function setUnreadableDraftAside(raw: string, error: unknown): void {
  // The same text seen again (the file menu reads the draft each time) is kept and reported already.
  if (raw === lastUnreadable) return;
  lastUnreadable = raw;
  const kept = keepUnreadableText(raw);
  const detail = translateMessage(error instanceof Error ? error.message : String(error));
  reportDraftProblem({
    kind: "unreadable",
    message: translate(kept ? unreadableDraftKeptMessage : unreadableDraftMessage) + " " + detail,
  });
}

function keepUnreadableText(raw: string): boolean {
  if (readStored(unreadableDraftKey) === raw) return true;
  if (writeStored(unreadableDraftKey, raw)) return true;
  // No room for a second copy: move the text instead, and put it back if even that fails.
  removeStored(workspaceDraftKey);
  if (writeStored(unreadableDraftKey, raw)) return true;
  writeStored(workspaceDraftKey, raw);
  return false;
}

/**
 * Stores the draft of the project: {dirty, contents} with the compact project
 * text. Nothing is done when neither the project object nor the dirty flag
 * changed since the last call, and nothing is stored when the stored text is
 * already the same. When the draft cannot be written (storage
 * full or missing, a project that cannot be serialised) the older draft is
 * removed and, once per page, a draft problem is reported. Never throws.
 */
export function writeWorkspaceDraft(project: Project, dirty: boolean): void {
  const unsaved = dirty === true;
  if (lastWrite !== null && lastWrite.project === project && lastWrite.dirty === unsaved) return;
  lastWrite = { project, dirty: unsaved };
  // A draft left by an earlier run is looked at once before it is overwritten.
  if (!storedDraftExamined) readWorkspaceDraft();
  let fragments: string[] | null = null;
  try {
    fragments = workspaceDraftFragments(project, unsaved);
  } catch {
    fragments = null;
  }
  if (fragments !== null && storeDraft(fragments)) return;
  lastStored = null;
  removeStored(workspaceDraftKey);
  if (!writeFailureReported) {
    writeFailureReported = true;
    reportDraftProblem({ kind: "write-failed", message: translate(draftWriteFailedMessage) });
  }
}

/**
 * Stores the draft text unless the store holds it already; false when storing
 * fails. Storing is by far the dearest step. While the store still holds the
 * text this page stored last (another window may have stored its own since),
 * equal fragments tell an unchanged draft (a new selection) without joining
 * the text or comparing it with the stored one.
 */
function storeDraft(fragments: string[]): boolean {
  const current = readStored(workspaceDraftKey);
  const last = lastStored;
  const ours = last !== null && current === last.text;
  if (ours && sameFragments(fragments, last.fragments)) return true;
  if (current === null && refusedLength !== null && textLength(fragments) >= refusedLength) return false;
  const text = fragments.join("");
  if ((!ours && current === text) || writeStored(workspaceDraftKey, text)) {
    lastStored = { fragments, text };
    refusedLength = null;
    return true;
  }
  refusedLength = Math.min(refusedLength ?? Infinity, text.length);
  return false;
}

function textLength(fragments: readonly string[]): number {
  let length = 0;
  for (const fragment of fragments) length += fragment.length;
  return length;
}

function sameFragments(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index += 1) if (a[index] !== b[index]) return false;
  return true;
}

/**
 * The document the editor starts with. Desktop: no project open (an empty
 * project without a name). Browser: the stored draft, else the sample project.
 */
export function initialDocument(): InitialDocument {
  if (isDesktop) return { project: { ...newProject(), name: "" }, dirty: false, source: "未打开项目" };
  const draft = readWorkspaceDraft();
  if (draft) {
    return { project: draft.project, dirty: draft.dirty, source: "本地草稿", removedInputEdges: draft.removedInputEdges };
  }
  return { project: createSampleProject(), dirty: false, source: "示例项目" };
}
