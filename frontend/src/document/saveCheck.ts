// The check before an explicit save: the written text must load again. A
// project that an edit left in a state the reader refuses would otherwise be
// saved "successfully" and then fail to open, losing the user's work.
import { isRecord, schemaIssueMessage } from "./issues";
import { invalidProjectMessage } from "./messages";
import { loadProject } from "./read";
import type { Project } from "./types";
import { ProjectSchemaError, serializeProject } from "./write";

/**
 * The exact text to write for a project file (`serializeProject(project, true)`),
 * after the reading rules have passed on it; otherwise throws the one message
 * that opening the file would give, and nothing should be written.
 */
export function checkProjectBeforeSave(project: Project): string {
  let text: string;
  try {
    text = serializeProject(project, true);
  } catch (error) {
    if (error instanceof ProjectSchemaError) {
      throw new Error(schemaIssueMessage(error.issues, error.document) ?? invalidProjectMessage, { cause: error });
    }
    throw error;
  }
  const written: unknown = JSON.parse(text);
  if (!isRecord(written)) throw new Error(invalidProjectMessage);
  loadProject(written);
  return text;
}
