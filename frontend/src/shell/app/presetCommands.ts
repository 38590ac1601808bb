// Commands on the project's presets and the node library: edits of the
// presets and their folders, saving presets to the library, and reading the
// library again.
import { blankDefinition, newId, removeTemplates, type Project } from "../../document";
import { translate } from "../i18n";
import type { AppContext } from "./context";
import type { DocumentCommands } from "./documentCommands";
import { addLibraryGroup, mergeLibraryIntoProject, moveTemplatesToGroup, planLibrarySave, removeLibraryGroup, type NodeLibrary } from "../../library";
import type { NodeCommands } from "./nodeCommands";

export function createPresetCommands(context: AppContext, documents: DocumentCommands, nodes: NodeCommands, library: { current: NodeLibrary }) {
  const { store, refs } = context;

  /** Applies an edit of the presets and folders; a refusal becomes an error notice. */
  const applyPresetEdit = (edit: (project: Project) => Project) => {
    try {
      const project = store.get().document.project;
      const next = edit(project);
      if (next === project) return;
      documents.updateProject((current) => ({ ...current, templates: next.templates, libraryGroups: next.libraryGroups }));
    } catch (error) {
      documents.notifyError(error);
    }
  };

  /** Saves the presets to the active library; resolves with the number of files written. */
  const savePresetsToLibrary = async (ids: readonly string[]): Promise<number> => {
    let count = 0;
    await library.current.change((catalog) => {
      const plan = planLibrarySave(store.get().document.project, ids, catalog);
      count = plan.filter((request) => request.action === "write" || request.action === "replace").length;
      return plan;
    });
    if (count > 0) documents.notify(translate("已保存 {0} 个预定义节点到节点库", count));
    return count;
  };

  /** Runs a library flow under the busy flag; its failure becomes an error notice. */
  const underBusy = async (flow: () => Promise<unknown>) => {
    if (!store.get().busy) await documents.runBusy(flow);
  };

  return {
    applyPresetEdit,
    savePresetsToLibrary,
    savePresetsCommand: (ids: readonly string[]) => underBusy(() => savePresetsToLibrary(ids)),
    /** The panel's wishes: remove presets, create and remove folders, create a preset, move presets to a folder. */
    removePresets: (ids: readonly string[]) => documents.updateProject((project) => removeTemplates(project, ids)),
    createLibraryGroup: (path: string) => applyPresetEdit((project) => addLibraryGroup(project, path)),
    removeLibraryGroup: (path: string) => applyPresetEdit((project) => removeLibraryGroup(project, path)),
    /** A new blank preset; its failure goes back to the panel. */
    createTemplate: async (title: string, folder: string) => {
      nodes.createPreset({ ...blankDefinition, title, id: newId("template") }, folder);
    },
    moveTemplates: (paths: readonly string[], folder: string) => {
      const wanted = new Set(paths);
      const ids = new Set(refs.catalog.current.entries.filter((entry) => wanted.has(entry.path)).map((entry) => entry.definition.id));
      applyPresetEdit((project) => moveTemplatesToGroup(project, ids, folder));
    },
    /** Reads the library again and merges what changed there into the presets, as one undo step. */
    reloadLibrary: () =>
      underBusy(async () => {
        const previous = library.current.catalog;
        const catalog = await library.current.reload();
        documents.updateProject((project) => mergeLibraryIntoProject(project, catalog, previous));
      }),
  };
}
