// What the library panel shows: the built-ins, one entry per preset where it
// belongs in the library, every group's folder, and which presets the library
// does not hold as they are.
import { builtinEntries, type Project } from "../document";
import { builtinFolders, isBuiltinFolderPath } from "../Nodes/builtinLibrary";
import { entriesById } from "./catalog";
import { byPath, compareText } from "./order";
import { groupPath, isSameLibraryEntry, templateLibraryEntries } from "./places";
import { ancestorPaths } from "./paths";
import type { LibraryCatalog, LibraryPanelCatalog } from "./types";

type PanelProject = Pick<Project, "templates" | "libraryGroups">;

let last: { templates: unknown; groups: unknown; catalog: LibraryCatalog; result: LibraryPanelCatalog } | undefined;

export function buildPanelCatalog(project: PanelProject, catalog: LibraryCatalog): LibraryPanelCatalog {
  if (last && last.templates === project.templates && last.groups === project.libraryGroups && last.catalog === catalog) return last.result;
  const places = templateLibraryEntries(project).sort(byPath);
  const folders = new Set(builtinFolders);
  for (const group of project.libraryGroups) {
    const path = groupPath(group);
    if (!isBuiltinFolderPath(path)) for (const folder of ancestorPaths(path)) folders.add(folder);
  }
  const library = entriesById(catalog);
  const unsaved = new Set(places.filter((place) => !isSameLibraryEntry(place, library.get(place.definition.id))).map((place) => place.definition.id));
  const result: LibraryPanelCatalog = {
    entries: [...builtinEntries, ...places],
    folders: [...folders].sort(compareText),
    errors: catalog.errors,
    unsaved,
  };
  last = { templates: project.templates, groups: project.libraryGroups, catalog, result };
  return result;
}
