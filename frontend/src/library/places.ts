// Where the project's presets belong in the library: the folder each library
// group stands for, and each preset's path there.
import { definitionSignature, newId, type LibraryEntry, type LibraryGroup, type Project } from "../document";
import { isBuiltinFolderPath, isBuiltinId } from "../Nodes/builtinLibrary";
import { ancestorPaths, baseName, isLibraryPath, joinPath, parentPath, splitLibraryPath } from "./paths";

// Characters no folder name may hold, replaced when a group's title becomes its folder.
const unsafeTitleCharacters = /[\\/:*?"<>|\u0000-\u001f]/g;

/** The library folder a group stands for: its path, else its title made a folder name, else its id. */
export function groupPath(group: LibraryGroup): string {
  if (group.path !== undefined && isLibraryPath(group.path)) return group.path;
  const name = group.title.replace(unsafeTitleCharacters, "_").replace(/[. ]+$/, "").trim();
  return isLibraryPath(name) ? name : group.id;
}

/** The groups followed by a new group for every folder (and folder above it) that no group stands for yet. */
export function ensureLibraryGroups(groups: readonly LibraryGroup[], folders: Iterable<string>): LibraryGroup[] {
  const covered = new Set(groups.map(groupPath));
  const added: LibraryGroup[] = [];
  for (const folder of folders) {
    if (folder === "" || isBuiltinFolderPath(folder)) continue;
    splitLibraryPath(folder);
    for (const path of ancestorPaths(folder)) {
      if (covered.has(path)) continue;
      covered.add(path);
      added.push({ id: newId("library"), title: baseName(path), path });
    }
  }
  return added.length === 0 ? (groups as LibraryGroup[]) : [...groups, ...added];
}

/** The folder each group stands for, by group id; system-group folders are left out. */
export function groupFolders(groups: readonly LibraryGroup[]): Map<string, string> {
  const folders = new Map<string, string>();
  for (const group of groups) {
    const path = groupPath(group);
    if (!isBuiltinFolderPath(path)) folders.set(group.id, path);
  }
  return folders;
}

/** Each preset with its path in the library: its group's folder (or the top level) and its id as file name. */
export function templateLibraryEntries(project: Pick<Project, "templates" | "libraryGroups">): LibraryEntry[] {
  const folders = groupFolders(project.libraryGroups);
  const places: LibraryEntry[] = [];
  for (const template of project.templates) {
    if (isBuiltinId(template.id)) continue;
    const folder = template.groupId === undefined ? "" : (folders.get(template.groupId) ?? "");
    places.push({ definition: template, path: joinPath(folder, template.id + ".json") });
  }
  return places;
}

/** True when both are in the same folder with the same definition. */
export function isSameLibraryEntry(a: LibraryEntry, b: LibraryEntry | undefined): boolean {
  return b !== undefined && parentPath(a.path) === parentPath(b.path) && definitionSignature(a.definition) === definitionSignature(b.definition);
}
