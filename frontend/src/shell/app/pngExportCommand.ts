// The file menu's PNG export: a copy of the shown canvas with every card
// built in full, then the export dialog under the project's and canvas's name.
import { locationTitle } from "../../document";
import { desktopTargetPath } from "../../document/files";
import { showEveryCard } from "../../canvas/stageCulling";
import { captureCanvasSnapshot } from "../../media/canvasSnapshot";
import type { AppContext } from "./context";
import type { DocumentCommands } from "./documentCommands";

export const nothingToExportMessage = "当前画布没有可导出的内容。";

/** The picture's name: the project's name and the canvas's title, the non-empty ones joined by " - ". */
export function pngExportName(projectName: string, canvasTitle: string | undefined): string {
  return [projectName, canvasTitle ?? ""].filter((part) => part !== "").join(" - ");
}

export function startPngExport(context: AppContext, documents: DocumentCommands): void {
  const { store, refs, derive } = context;
  const stage = refs.stage.current;
  const active = derive(store.get()).tabs.active;
  let snapshot;
  if (stage) {
    const resume = showEveryCard(stage);
    try {
      snapshot = captureCanvasSnapshot(stage);
    } finally {
      resume();
    }
  }
  if (!snapshot || !active) {
    documents.notifyError(new Error(nothingToExportMessage));
    return;
  }
  const project = store.get().document.project;
  const name = pngExportName(project.name, locationTitle(project, active));
  store.set((state) => ({ ...state, fileDialog: { snapshot, name, projectPath: desktopTargetPath(state.saveTarget) } }));
}
