// What the library panel shows for a search: the entries that match, grouped
// by folder, the folders grouped under their parents, and the folders that
// hold presets the library does not have as they are.
import { localizeBuiltin, type LibraryEntry, type NodeDefinition } from "../../document";
import { isBuiltinId } from "../../Nodes/builtinLibrary";
import { getLanguage, translate } from "../../shell/i18n";
import { ancestorPaths, parentPath } from "../paths";
import type { LibraryPanelCatalog } from "../types";

/** The panel's search text and folded folders, kept by the root component. */
export interface LibraryPanelView {
  query: string;
  folded: readonly string[];
}

export const newLibraryPanelView = (): LibraryPanelView => ({ query: "", folded: [] });

export type PanelDefinition = NodeDefinition & { id: string };

/** One entry as the panel shows it: built-ins in the interface language. */
export interface PanelEntry {
  path: string;
  folder: string;
  definition: PanelDefinition;
  builtin: boolean;
}

/**
 * One folder with everything below it. A search that leaves a folder's whole
 * subtree as it was gives the same object again, so its section need not render.
 */
export interface FolderNode {
  path: string;
  /** Every entry of the folder; those that do not match the search stay, hidden. */
  all: readonly PanelEntry[];
  /** The entries that match the search. */
  entries: readonly PanelEntry[];
  folders: readonly FolderNode[];
  unsaved: boolean;
}

export interface PanelLayout {
  /** Matching entries by folder; the top level is the empty path. */
  entries: ReadonlyMap<string, readonly PanelEntry[]>;
  /** Each folder's node by path; the top level is the empty path. */
  nodes: ReadonlyMap<string, FolderNode>;
  /** Subfolders by parent folder, in catalog order. */
  folders: ReadonlyMap<string, readonly string[]>;
  /** Folders with an unsaved preset at any depth below them. */
  unsavedFolders: ReadonlySet<string>;
  /** Whether a search is typed. */
  searching: boolean;
}

/** Extra words that find the nodes whose titles do not say what they are. */
const kindWords: Partial<Record<NodeDefinition["kind"], string>> = {
  comment: "注释 备注 文字说明",
  dot: "转接点 整理连线",
};

// One shown entry per catalog entry and language, so that unchanged entries keep their identity across searches.
const shownEntries = new WeakMap<LibraryEntry, { language: string; shown: PanelEntry }>();

export function panelEntry(entry: LibraryEntry): PanelEntry {
  const language = getLanguage();
  const kept = shownEntries.get(entry);
  if (kept && kept.language === language) return kept.shown;
  const builtin = isBuiltinId(entry.definition.id);
  const shown: PanelEntry = {
    path: entry.path,
    folder: parentPath(entry.path),
    definition: builtin ? localizeBuiltin(entry.definition) : entry.definition,
    builtin,
  };
  shownEntries.set(entry, { language, shown });
  return shown;
}

export function matchesQuery(definition: NodeDefinition, query: string): boolean {
  if (query === "") return true;
  if (definition.title.toLowerCase().includes(query)) return true;
  const words = kindWords[definition.kind];
  return words !== undefined && translate(words).toLowerCase().includes(query);
}

function push<T>(map: Map<string, T[]>, key: string, value: T) {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

const noEntries: readonly PanelEntry[] = [];

const sameItems = <T,>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((item, index) => item === b[index]);

/** `previous` is the layout shown before; its unchanged folders are kept. */
export function layoutPanel(catalog: LibraryPanelCatalog, query: string, previous?: PanelLayout): PanelLayout {
  const q = query.trim().toLowerCase();
  const folders = new Map<string, string[]>();
  for (const folder of catalog.folders) push(folders, parentPath(folder), folder);
  const entries = new Map<string, PanelEntry[]>();
  const every = new Map<string, PanelEntry[]>();
  const unsavedFolders = new Set<string>();
  for (const entry of catalog.entries) {
    const shown = panelEntry(entry);
    if (!shown.builtin && catalog.unsaved.has(shown.definition.id) && shown.folder !== "") {
      for (const folder of ancestorPaths(shown.folder)) unsavedFolders.add(folder);
    }
    push(every, shown.folder, shown);
    if (matchesQuery(shown.definition, q)) push(entries, shown.folder, shown);
  }
  const nodes = new Map<string, FolderNode>();
  const build = (path: string): FolderNode => {
    const children = (folders.get(path) ?? []).map(build);
    let list = entries.get(path) ?? noEntries;
    let all = every.get(path) ?? noEntries;
    const unsaved = unsavedFolders.has(path);
    const before = previous?.nodes.get(path);
    if (before && sameItems(before.all, all)) all = before.all;
    let node: FolderNode;
    if (before && before.all === all && before.unsaved === unsaved && sameItems(before.entries, list) && sameItems(before.folders, children)) node = before;
    else {
      if (before && sameItems(before.entries, list)) list = before.entries;
      node = { path, all, entries: list, folders: children, unsaved };
    }
    nodes.set(path, node);
    return node;
  };
  build("");
  return { entries, nodes, folders, unsavedFolders, searching: q !== "" };
}

/** The summary line under an entry's title: what kind of node it is, or its ports. */
export function entrySummary(definition: NodeDefinition): string {
  if (definition.kind === "comment") return translate("文字说明");
  if (definition.kind === "image") return translate("链接或嵌入图片");
  if (definition.kind === "dot") return translate("整理连线");
  if (definition.table) return translate("{0} 行 · {1} 列", definition.table.rows, definition.table.columns);
  return translate("{0} 输入 · {1} 输出", definition.inputs.length, definition.outputs.length);
}
