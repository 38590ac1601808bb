// The check before an explicit save: the written text must load again. A
// project that an edit left in a state the reader refuses would otherwise be
// saved "successfully" and then fail to open, losing the user's work.
import { isRecord, schemaIssueMessage } from "./issues";
import { maxJsonDepth, readProjectJson, textNestsDeeperThan, valueDepth } from "./jsonLimits";
import { invalidProjectMessage, jsonTooDeepMessage } from "./messages";
import { loadProject } from "./read";
import type { Project } from "./types";
import { ProjectSchemaError, serializeProject } from "./write";

/**
 * The exact text to write for a project file (`serializeProject(project, true)`),
 * after the reading rules have passed on it; otherwise throws the one message
 * that opening the file would give, and nothing should be written.
 */
export function checkProjectBeforeSave(project: Project): string {
  // Far too deep to write at all: the writer would run out of stack.
  if (valueDepth(project, surelyTooDeep) > surelyTooDeep) throw new Error(jsonTooDeepMessage);
  let text: string;
  try {
    text = serializeProject(project, true);
  } catch (error) {
    if (error instanceof ProjectSchemaError) {
      throw new Error(schemaIssueMessage(error.issues, error.document) ?? invalidProjectMessage, { cause: error });
    }
    throw error;
  }
  const written = readProjectJson(text);
  if (!isRecord(written)) throw new Error(invalidProjectMessage);
  loadProject(written);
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
