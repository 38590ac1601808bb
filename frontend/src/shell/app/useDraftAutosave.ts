// The draft of the open local project in browser storage: written 300 ms
// after the last change of the project or of its unsaved state, and at once
// when the page goes away. Nothing is written without a project or while a
// cloud project is open. While a project is being opened the write waits: the
// opened project's draft is written 300 ms after the open has finished, so
// that the write (a pass over every node of a new project) never holds back
// the first frames of the opened canvas.
import { useEffect, useRef } from "react";
import type { Project } from "../../document";
import { writeWorkspaceDraft } from "../../document/files";
import { hasProject, isDirty, type AppState } from "./appState";

export const draftDelay = 300;

export function useDraftAutosave(project: Project, dirty: boolean, enabled: boolean, opening: boolean): void {
  const latest = useRef({ project, dirty, enabled });
  latest.current = { project, dirty, enabled };

  useEffect(() => {
    if (!enabled || opening) return;
    const timer = window.setTimeout(() => writeWorkspaceDraft(project, dirty), draftDelay);
    return () => window.clearTimeout(timer);
  }, [project, dirty, enabled, opening]);

  useEffect(() => {
    const onPageHide = () => {
      const { project: current, dirty: unsaved, enabled: on } = latest.current;
      if (on) writeWorkspaceDraft(current, unsaved);
    };
    window.addEventListener("pagehide", onPageHide);
    return () => window.removeEventListener("pagehide", onPageHide);
  }, []);
}

/**
 * Writes the open project as the draft at once: after a view failed while
 * rendering, so that nothing depends on the page going on. A cloud project,
 * which keeps no draft while it is open, is written only when it has unsaved
 * edits, as those exist nowhere else.
 */
export function writeDraftNow(state: Pick<AppState, "fileState" | "document" | "cloudProject">): void {
  if (!hasProject(state)) return;
  const dirty = isDirty(state);
  if (state.cloudProject !== null && !dirty) return;
  writeWorkspaceDraft(state.document.project, dirty);
}
