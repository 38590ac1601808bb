// The root component's effects: leaving full screen by the browser's own
// means, the sample merge, the stored wire-arrow
// style, draft problems shown as notices, and the work after each render.
import { useEffect, useLayoutEffect } from "react";
import { isDesktop } from "../../host/bridge";
import { subscribeDraftProblems, writeWireArrowPreference } from "../../document/files";
import type { AppState } from "./appState";
import type { AppCommands } from "./commands";
import { mergeLibraryIntoProject, type NodeLibrary } from "../../library";

export function useAppEffects(state: AppState, commands: AppCommands, localLibrary: NodeLibrary, sampleMerged: { current: boolean }): void {
  // In a browser the page can leave full screen by itself (Escape, the browser's own controls).
  useEffect(() => {
    if (isDesktop) return;
    const onChange = () => {
      if (document.fullscreenElement) return;
      commands.update((current) => (current.fullScreen || current.panel ? { ...current, fullScreen: false, panel: null } : current));
    };
    document.addEventListener("fullscreenchange", onChange);
    return () => document.removeEventListener("fullscreenchange", onChange);
  }, [commands]);

  // The sample project takes in the local library once, without an undo step.
  const { generation, fileState } = state;
  useEffect(() => {
    if (sampleMerged.current || generation !== 0 || fileState !== "示例项目" || !localLibrary.ready) return;
    sampleMerged.current = true;
    commands.updateProject((project) => mergeLibraryIntoProject(project, localLibrary.catalog), false);
  }, [generation, fileState, localLibrary, commands, sampleMerged]);

  useEffect(() => writeWireArrowPreference(state.wireArrow), [state.wireArrow]);

  useEffect(() => subscribeDraftProblems((problem) => commands.setToast({ message: problem.message, error: true })), [commands]);

  useLayoutEffect(() => commands.afterRender());
}
