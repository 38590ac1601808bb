// Bringing a freshly read library into the project's presets: new library
// nodes are added, presets not edited since the previous read follow the
// library, presets edited in the project keep their edits.
import { isTitleTaken, titleKey, type Project, type Template } from "../document";
import { isBuiltinFolderPath, isBuiltinId } from "../Nodes/builtinLibrary";
import { entriesById } from "./catalog";
import { ensureLibraryGroups, groupPath, isSameLibraryEntry, templateLibraryEntries } from "./places";
import { parentPath } from "./paths";
import type { LibraryCatalog } from "./types";

/** The project with the catalog's nodes among its presets; the same project when nothing changes. */
export function mergeLibraryIntoProject(project: Project, catalog: LibraryCatalog, previous?: LibraryCatalog): Project {
  const libraryGroups = ensureLibraryGroups(project.libraryGroups, catalog.folders);
  const groupIds = new Map<string, string>();
  for (const group of libraryGroups) {
    const path = groupPath(group);
    if (!groupIds.has(path)) groupIds.set(path, group.id);
  }
  const places = new Map(templateLibraryEntries(project).map((place) => [place.definition.id, place]));
  const before = previous ? entriesById(previous) : undefined;
  const templates = project.templates.slice();
  const indexById = new Map(templates.map((template, index) => [template.id, index]));
  const titleCounts = new Map<string, number>();
  const count = (key: string, step: number) => titleCounts.set(key, (titleCounts.get(key) ?? 0) + step);
  for (const template of templates) count(titleKey(template.title), 1);

  for (const entry of catalog.entries) {
    const { definition } = entry;
    if (isBuiltinId(definition.id)) continue;
    const index = indexById.get(definition.id);
    const existing = index === undefined ? undefined : templates[index];
    if (existing !== undefined) {
      const place = places.get(definition.id);
      const unedited = place !== undefined && before !== undefined && isSameLibraryEntry(place, before.get(definition.id));
      if (!unedited || isSameLibraryEntry(place, entry)) continue;
    }
    const key = titleKey(definition.title);
    const owners = titleCounts.get(key) ?? 0;
    const clash = existing !== undefined && titleKey(existing.title) === key ? owners > 1 : owners > 0;
    if (isTitleTaken(definition.title) || clash) continue;
    const folder = parentPath(entry.path);
    const groupId = folder === "" || isBuiltinFolderPath(folder) ? undefined : groupIds.get(folder);
    const next: Template = groupId === undefined ? { ...definition } : { ...definition, groupId };
    if (existing !== undefined) {
      count(titleKey(existing.title), -1);
      templates[index!] = next;
    } else {
      indexById.set(definition.id, templates.length);
      templates.push(next);
    }
    count(key, 1);
  }
  const changed = libraryGroups !== project.libraryGroups || templates.some((template, index) => template !== project.templates[index]) || templates.length !== project.templates.length;
  return changed ? { ...project, templates, libraryGroups } : project;
}
