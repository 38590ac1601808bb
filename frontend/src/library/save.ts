// The library edits that save chosen presets: a new file for a preset the
// library lacks, a replacement (keeping the library's file name) for one it
// holds otherwise, and the folders they need first.
import { duplicateTitleMessage, isTitleTaken, serializeNodeFile, titleKey, type Project } from "../document";
import { entriesById } from "./catalog";
import { duplicateIdFilesMessage, fileExistsPrefix, goneFromLibraryMessage, unreadableSavedMessage } from "./messages";
import { isSameLibraryEntry, templateLibraryEntries } from "./places";
import { ancestorPaths, baseName, joinPath, parentPath } from "./paths";
import type { LibraryCatalog, LibraryEditRequest } from "./types";

/** The requests that save the presets of the given ids, in order; throws (and plans nothing) when one cannot be saved. */
export function planLibrarySave(project: Project, ids: readonly string[], catalog: LibraryCatalog): LibraryEditRequest[] {
  const places = new Map(templateLibraryEntries(project).map((place) => [place.definition.id, place]));
  const library = entriesById(catalog);
  const knownFolders = new Set(catalog.folders);
  const taken = new Set([...catalog.entries.map((entry) => entry.path), ...catalog.errors.map((issue) => issue.path)]);
  const unreadable = new Map(catalog.errors.flatMap((issue) => (issue.id === undefined ? [] : [[issue.id, issue.path] as const])));
  const titleOwners = new Map(catalog.entries.map((entry) => [titleKey(entry.definition.title), entry.definition.id]));
  const requests: LibraryEditRequest[] = [];

  for (const id of ids) {
    const place = places.get(id);
    if (place === undefined) throw new Error(goneFromLibraryMessage);
    const existing = library.get(id);
    if (isSameLibraryEntry(place, existing)) continue;
    const unreadablePath = unreadable.get(id);
    if (unreadablePath !== undefined) {
      // A second file with this id beside the library's entry: saving either would be wrong.
      throw new Error(existing ? duplicateIdFilesMessage(existing.path, unreadablePath) : unreadableSavedMessage);
    }
    const key = titleKey(place.definition.title);
    const owner = titleOwners.get(key);
    if ((owner !== undefined && owner !== id) || isTitleTaken(place.definition.title)) throw new Error(duplicateTitleMessage);
    const folder = parentPath(place.path);
    const target = joinPath(folder, existing ? baseName(existing.path) : id + ".json");
    if (target !== existing?.path && (taken.has(target) || knownFolders.has(target))) throw new Error(fileExistsPrefix + target);
    if (folder !== "" && !knownFolders.has(folder)) {
      requests.push({ action: "folder", path: folder });
      for (const path of ancestorPaths(folder)) knownFolders.add(path);
    }
    const contents = serializeNodeFile(place.definition);
    if (existing) {
      requests.push({ action: "replace", path: existing.path, destination: target, contents });
      taken.delete(existing.path);
      const oldKey = titleKey(existing.definition.title);
      if (titleOwners.get(oldKey) === id) titleOwners.delete(oldKey);
    } else {
      requests.push({ action: "write", path: target, contents });
    }
    taken.add(target);
    titleOwners.set(key, id);
  }
  return requests;
}

/** How many presets a plan saves: its writes and replacements. */
export function countSavedPresets(requests: readonly LibraryEditRequest[]): number {
  return requests.filter((request) => request.action === "write" || request.action === "replace").length;
}
