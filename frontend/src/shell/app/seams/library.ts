// Stand-in for the node library until it is built: the local library holds
// the built-in nodes only and cannot be changed, the cloud library is never
// connected, the panel catalog is the built-ins followed by the project's
// presets, and merging a library into a project changes nothing. The names
// are the ones the root component will call when the library lands.
import { useMemo } from "react";
import { builtinEntries, type LibraryEntry, type Project, type Template } from "../../../document";
import { builtinFolders, isBuiltinId } from "../../../Nodes/builtinLibrary";

export interface LibraryIssue {
  path: string;
  id?: string;
  message: string;
}

export interface LibraryCatalog {
  folders: readonly string[];
  entries: readonly LibraryEntry[];
  errors: readonly LibraryIssue[];
}

/** What the library panel and the add-node menu show. */
export interface LibraryPanelCatalog extends LibraryCatalog {
  /** Presets missing from the library or different there. */
  unsaved: ReadonlySet<string>;
}

/** The library panel's view state, kept by the root component. */
export interface LibraryPanelView {
  query: string;
  folded: readonly string[];
}

export const newLibraryPanelView = (): LibraryPanelView => ({ query: "", folded: [] });

export interface NodeLibrary {
  catalog: LibraryCatalog;
  ready: boolean;
  error?: string;
  /** Applies the plan made from the freshly scanned catalog. */
  change: (plan: (catalog: LibraryCatalog) => readonly LibraryEditRequest[]) => Promise<unknown>;
  snapshot: () => Promise<LibraryCatalog | undefined>;
  reload: () => Promise<LibraryCatalog>;
  connect: (store: unknown) => Promise<LibraryCatalog>;
  replaceStore: (store: unknown) => void;
  disconnect: () => void;
}

export const noLibraryFolderMessage = "请先打开节点库目录。";
export const signInFirstMessage = "请先登录云端。";
export const readOnlyGroupMessage = "系统节点分组为只读。";

export const emptyCatalog: LibraryCatalog = { folders: [], entries: [], errors: [] };
export const builtinCatalog: LibraryCatalog = { folders: [...builtinFolders], entries: builtinEntries, errors: [] };

/** The stand-in library: with autoConnect the built-ins, ready; otherwise empty and never connected. */
function standInLibrary(autoConnect: boolean): NodeLibrary {
  const catalog = autoConnect ? builtinCatalog : emptyCatalog;
  return {
    catalog,
    ready: autoConnect,
    change: () => Promise.reject(new Error(noLibraryFolderMessage)),
    snapshot: () => Promise.resolve(autoConnect ? catalog : undefined),
    reload: () => (autoConnect ? Promise.resolve(catalog) : Promise.reject(new Error(signInFirstMessage))),
    connect: () => Promise.reject(new Error(noLibraryFolderMessage)),
    replaceStore: () => undefined,
    disconnect: () => undefined,
  };
}

/** A library that holds nothing, for references filled before the first render. */
export const placeholderLibrary: NodeLibrary = standInLibrary(false);

/**
 * One library as the root component holds it. The local one (autoConnect)
 * is ready at once with the built-in nodes; the cloud one stays empty.
 */
export function useNodeLibrary(autoConnect = false): NodeLibrary {
  return useMemo(() => standInLibrary(autoConnect), [autoConnect]);
}

export function isBuiltinDefinition(definition: { id?: string }): boolean {
  return definition.id !== undefined && isBuiltinId(definition.id);
}

/** The built-ins, then one entry per project preset at the top level; nothing counts as unsaved. */
export function buildPanelCatalog(project: Pick<Project, "templates" | "libraryGroups">, catalog: LibraryCatalog): LibraryPanelCatalog {
  const presets: LibraryEntry[] = project.templates
    .filter((template) => !isBuiltinId(template.id))
    .map((template) => ({ path: `${template.id}.json`, definition: template }))
    .sort((a, b) => a.path.localeCompare(b.path));
  return {
    folders: [...builtinFolders],
    entries: [...builtinEntries, ...presets],
    errors: catalog.errors,
    unsaved: new Set<string>(),
  };
}

/** Without a library on disk there is nothing to merge: the same project. */
export function mergeLibraryIntoProject(project: Project, _catalog: LibraryCatalog, _previous?: LibraryCatalog): Project {
  return project;
}

/** Places presets in a library folder; only the top level exists without a library. */
export function moveTemplatesToGroup(project: Project, ids: ReadonlySet<string>, folder: string): Project {
  if (folder !== "") throw new Error(noLibraryFolderMessage);
  for (const id of ids) if (isBuiltinId(id)) throw new Error(readOnlyGroupMessage);
  let changed = false;
  const templates = project.templates.map((template): Template => {
    if (!ids.has(template.id) || template.groupId === undefined) return template;
    changed = true;
    const { groupId: _group, ...rest } = template;
    return rest;
  });
  return changed ? { ...project, templates } : project;
}

/** A change of the library: a plan of edits computed from its fresh catalog. */
export type LibraryEditRequest = { action: string; path: string; destination?: string; contents?: string; skipExisting?: boolean };

/** The edits that save the chosen presets to the library; without a library folder there is none to plan for. */
export function planLibrarySave(_project: Project, _ids: readonly string[], _catalog: LibraryCatalog): LibraryEditRequest[] {
  throw new Error(noLibraryFolderMessage);
}
