// A library's catalog: the built-in nodes, then every node file that reads as
// a definition, in path order; the files that do not become issues.
import { builtinEntries, type LibraryEntry, type Template } from "../document";
import { parseNodeDefinition } from "../document";
import { builtinFolders, isBuiltinId } from "../Nodes/builtinLibrary";
import { duplicateIdFilesMessage, unreadableFileMessage } from "./messages";
import { byPath, compareText } from "./order";
import { definitionIdentity, parentPath, parseNodeText, splitLibraryPath } from "./paths";
import type { LibraryCatalog, LibraryIssue, LibraryScan, LibraryStore } from "./types";

const presetsFolder = "Presets";

export function buildLibraryCatalog(scan: LibraryScan): LibraryCatalog {
  const entries: LibraryEntry[] = [...builtinEntries];
  const errors: LibraryIssue[] = scan.errors.map((path) => ({ path, message: unreadableFileMessage }));
  const seen = new Map<string, string>();
  for (const file of [...scan.files].sort(byPath)) {
    let id: string | undefined;
    try {
      splitLibraryPath(file.path);
      const value = parseNodeText(file.contents);
      const identity = definitionIdentity(value);
      id = identity?.id;
      // A stored copy of a built-in node is no node of the library.
      if (identity && isBuiltinId(identity.id)) continue;
      const { groupId: _group, ...definition }: Template = parseNodeDefinition(value);
      const first = seen.get(definition.id);
      if (first !== undefined) throw new Error(duplicateIdFilesMessage(first, file.path));
      seen.set(definition.id, file.path);
      entries.push({ path: file.path, definition });
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      errors.push(id === undefined ? { path: file.path, message } : { path: file.path, id, message });
    }
  }
  return { folders: catalogFolders(scan), entries, errors };
}

/** The built-in folder and the scanned ones; an empty "Presets" folder is left out. */
function catalogFolders(scan: LibraryScan): string[] {
  const below = (path: string) => parentPath(path) === presetsFolder || path.startsWith(presetsFolder + "/");
  const keepPresets = scan.files.some((file) => below(file.path)) || scan.folders.some(below);
  const folders = new Set(builtinFolders);
  for (const folder of scan.folders) if (folder !== presetsFolder || keepPresets) folders.add(folder);
  return [...folders].sort(compareText);
}

export async function loadLibraryCatalog(store: LibraryStore): Promise<LibraryCatalog> {
  return buildLibraryCatalog(await store.scan());
}

/** The catalog's entries by definition id; a later entry wins. */
export function entriesById(catalog: LibraryCatalog): Map<string, LibraryEntry> {
  return new Map(catalog.entries.map((entry) => [entry.definition.id, entry]));
}
