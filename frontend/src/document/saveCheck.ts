// The check before an explicit save: the written text must load again. A
// project that an edit left in a state the reader refuses would otherwise be
// saved "successfully" and then fail to open, losing the user's work.
import { isRecord, schemaIssueMessage } from "./issues";
import { maxJsonDepth, readProjectJson, readsBackUnchanged, textNestsDeeperThan, valueDepth } from "./jsonLimits";
import { invalidProjectMessage, jsonTooDeepMessage } from "./messages";
import { loadParsedProject, loadProject } from "./read";
import type { Project } from "./types";
import { ProjectSchemaError, projectForWriting, serializeProject } from "./write";

/** Lets the page draw and take input between the long steps of a save. */
export type SavePause = () => Promise<void>;

const goOn: SavePause = () => Promise.resolve();

/**
 * The exact text to write for a project file (`serializeProject(project, true)`),
 * after the reading rules have passed on it; otherwise throws the one message
 * that opening the file would give, and nothing should be written. `pause`
 * runs between the steps, each of which walks the whole project once.
 */
export async function checkProjectBeforeSave(project: Project, pause: SavePause = goOn): Promise<string> {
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
  const text = JSON.stringify(written, null, 2);
  await pause();
  // The text of a value made of plain JSON alone reads back as an equal
  // value: the parser's own output, which it would give back unchanged, so
  // only the rules after parsing run on it. Anything else is read back from
  // the text and loaded as opening it would.
  if (readsBackUnchanged(written, text)) {
    await pause();
    loadParsedProject(written);
    return text;
  }
  const read = readProjectJson(text);
  await pause();
  if (!isRecord(read)) throw new Error(invalidProjectMessage);
  loadProject(read);
  return text;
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
