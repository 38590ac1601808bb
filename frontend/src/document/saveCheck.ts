// The check before an explicit save: the written text must load again. A
// project that an edit left in a state the reader refuses would otherwise be
// saved "successfully" and then fail to open, losing the user's work.
import { isRecord, schemaIssueMessage } from "./issues";
import { indentedJsonPieces } from "./indentedJson";
import { hasSurrogateEscape, maxJsonDepth, readProjectJson, readsBackUnchanged, textNestsDeeperThan, valueDepth } from "./jsonLimits";
import { invalidProjectMessage, jsonTooDeepMessage } from "./messages";
import { loadParsedProjectInSteps, loadProject } from "./read";
import type { Project } from "./types";
import { ProjectSchemaError, projectForWriting, serializeProject } from "./write";

/**
 * Lets the page draw and take input between the long steps of a save; with
 * `due`, also inside the steps whenever `due` says so.
 */
export type SavePause = (() => Promise<void>) & { due?: () => boolean };

const goOn: SavePause = () => Promise.resolve();

/** What takes the pieces of a project's text as they are written: each in order, then `written` after the last. */
export interface PieceSink {
  add(piece: string): void;
  written?(): void;
}

/**
 * The exact text to write for a project file (`serializeProject(project, true)`),
 * after the reading rules have passed on it; otherwise throws the one message
 * that opening the file would give, and nothing should be written. `pause`
 * runs between the steps, each of which walks the whole project once, and
 * inside the writing of the text and the reader's rules when it is due.
 */
export async function checkProjectBeforeSave(project: Project, pause: SavePause = goOn): Promise<string> {
  return (await checkedProjectPieces(project, pause)).join("");
}

/**
 * `checkProjectBeforeSave`'s text in the pieces it was written in, for the
 * transports that take pieces as they are instead of one joined copy. Each
 * piece is whole JSON tokens, so none ends inside a surrogate pair. `sink`
 * gets each piece as soon as it is written, before the text is checked:
 * whatever it does with them must wait for this promise before it writes
 * anything, and give them up when it rejects.
 */
export async function checkedProjectPieces(project: Project, pause: SavePause = goOn, sink?: PieceSink): Promise<string[]> {
  // What the page does to show that it is saving comes first: its updates
  // run before the steps, and the pause may draw them.
  await pause();
  // Far too deep to write at all: the writer would run out of stack.
  if (valueDepth(project, surelyTooDeep) > surelyTooDeep) throw new Error(jsonTooDeepMessage);
  let written: Project;
  try {
    written = projectForWriting(project);
  } catch (error) {
    if (error instanceof ProjectSchemaError) {
      throw new Error(schemaIssueMessage(error.issues, error.document) ?? invalidProjectMessage, { cause: error });
    }
    throw error;
  }
  await pause();
  // The text is `JSON.stringify(written, null, 2)`, written in pieces. The
  // text of a value made of plain JSON alone reads back as an equal value:
  // the parser's own output, which it would give back unchanged, so only the
  // rules after parsing run on it. Each piece is looked at as it is written.
  const pieces: string[] = [];
  let readsBack = true;
  for (const piece of indentedJsonPieces(written)) {
    pieces.push(piece.text);
    sink?.add(piece.text);
    if (readsBack) {
      // Frames hold keys, which only the surrogate look concerns.
      readsBack = piece.kind === "values" ? readsBackUnchanged(piece.values, piece.text, piece.depth - 1) : !hasSurrogateEscape(piece.text);
    }
    if (pause.due?.()) await pause();
  }
  sink?.written?.();
  if (readsBack) {
    await pause();
    await loadParsedProjectInSteps(written, async () => {
      if (pause.due?.()) await pause();
    });
    return pieces;
  }
  // Anything else is read back from the text and loaded as opening it would.
  await pause();
  const read = readProjectJson(pieces.join(""));
  await pause();
  if (!isRecord(read)) throw new Error(invalidProjectMessage);
  loadProject(read);
  return pieces;
}

// The written file nests about as deep as the project in memory: saving adds
// only a few levels of defaults and drops what it does not keep.
const surelyFits = maxJsonDepth - 16;
const surelyTooDeep = 2 * maxJsonDepth;

/**
 * Whether the project's file would stay within the nesting that project files
 * allow. Only a project near the limit is written out to measure it.
 */
export function fitsProjectFile(project: Project): boolean {
  const depth = valueDepth(project, surelyTooDeep);
  if (depth <= surelyFits) return true;
  if (depth > surelyTooDeep) return false;
  let text: string;
  try {
    text = serializeProject(project);
  } catch {
    // Not writable for another reason, which saving reports by itself.
    return true;
  }
  return !textNestsDeeperThan(text, maxJsonDepth);
}
