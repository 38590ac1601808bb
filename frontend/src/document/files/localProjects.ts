// The project-file operations the shell calls: open, open a recent file,
// save and save as, each timed and reported to telemetry.
import { invokeCommand } from "../../host/bridge";
import type { Project } from "../types";
import {
  pickProjectFile,
  saveProjectToNewTarget,
  toOpenedFile,
  writeProjectToTarget,
  type OpenedProjectFile,
  type PickedProjectFile,
  type ProjectFileReply,
  type ProjectTarget,
} from "./projectFiles";
import { timedFileOperation } from "./timedFileOperation";

/** Lets the user choose a project file: the file, null when cancelled, or "file-input". */
export function openLocalProject(): Promise<PickedProjectFile> {
  // "file-input" counts as a success: the choice goes on through the file input.
  return timedFileOperation("local.open", pickProjectFile, (picked) => (picked === null ? "cancelled" : "success"));
}

/** Opens a recent project by its path on disk (desktop only). */
export function openRecentLocalProject(path: string): Promise<OpenedProjectFile> {
  return timedFileOperation("local.open", async () => toOpenedFile(await invokeCommand<ProjectFileReply>("open_recent_project", { path })));
}

/** Saves the project to its target. */
export function saveLocalProject(target: ProjectTarget, project: Project): Promise<void> {
  return timedFileOperation("local.save", () => writeProjectToTarget(target, project));
}

/**
 * Saves the project under a new name: the new target, or null when cancelled.
 * `projectPath`: the open project's file on the desktop, where the dialog starts.
 */
export function saveLocalProjectAs(project: Project, projectPath?: string): Promise<ProjectTarget | null> {
  return timedFileOperation("local.save_as", () => saveProjectToNewTarget(project, projectPath), (target) =>
    target === null ? "cancelled" : target.kind === "read-only" ? "download_started" : "success",
  );
}
