// The file menu's PNG export: a copy of the shown canvas with every card
// built in full, taken over several tasks, then the export dialog under the
// project's and canvas's name.
import { graphAtLocation, locationTitle } from "../../document";
import { desktopTargetPath } from "../../document/files";
import { captureCanvasSnapshot, takeCanvasSnapshot } from "../../media/canvasSnapshot";
import type { AppContext } from "./context";
import { isActive } from "./documentState";
import type { DocumentCommands } from "./documentCommands";

export const nothingToExportMessage = "当前画布没有可导出的内容。";

/** The picture's name: the project's name and the canvas's title, the non-empty ones joined by " - ". */
export function pngExportName(projectName: string, canvasTitle: string | undefined): string {
  return [projectName, canvasTitle ?? ""].filter((part) => part !== "").join(" - ");
}

/** Stages whose copy is being taken: a second command meanwhile does nothing. */
const taking = new WeakSet<Element>();

/**
 * Takes the copy over several tasks; an edit or a switch of canvas made
 * meanwhile has it taken again, the last time at once, so the copy shows
 * one moment of the canvas.
 */
async function snapshotOf(context: AppContext, stage: HTMLElement) {
  const { store, derive } = context;
  // What the copy shows: the shown canvas's nodes and wires (a pan or zoom changes neither).
  const moment = () => {
    const active = derive(store.get()).tabs.active;
    const graph = active ? graphAtLocation(store.get().document.project, active) : undefined;
    return { active, nodes: graph?.nodes, edges: graph?.edges };
  };
  for (let attempt = 0; attempt < 2; attempt += 1) {
    const before = moment();
    const snapshot = await takeCanvasSnapshot(stage);
    const after = moment();
    if (isActive(before.active, after.active) && before.nodes === after.nodes && before.edges === after.edges) return snapshot;
  }
  return captureCanvasSnapshot(stage);
}

export async function startPngExport(context: AppContext, documents: DocumentCommands): Promise<void> {
  const { store, refs, derive } = context;
  const stage = refs.stage.current;
  if (stage && taking.has(stage)) return;
  let snapshot;
  if (stage) {
    taking.add(stage);
    try {
      snapshot = await snapshotOf(context, stage);
    } finally {
      taking.delete(stage);
    }
  }
  const active = derive(store.get()).tabs.active;
  if (!snapshot || !active) {
    documents.notifyError(new Error(nothingToExportMessage));
    return;
  }
  const project = store.get().document.project;
  const name = pngExportName(project.name, locationTitle(project, active));
  store.set((state) => ({ ...state, fileDialog: { snapshot, name, projectPath: desktopTargetPath(state.saveTarget) } }));
}
