// Changes of the project's library groups: adding a folder, moving presets
// into one, removing one. The library itself learns of them when the presets
// are saved.
import type { LibraryGroup, Project, Template } from "../document";
import { isBuiltinFolderPath, isBuiltinId } from "../Nodes/builtinLibrary";
import { itemExistsPrefix, readOnlyGroupMessage } from "./messages";
import { ensureLibraryGroups, groupPath } from "./places";
import { joinPath, parentPath, splitLibraryPath } from "./paths";

export function addLibraryGroup(project: Project, path: string): Project {
  const folder = splitLibraryPath(path).join("/");
  if (isBuiltinFolderPath(folder)) throw new Error(readOnlyGroupMessage);
  const libraryGroups = ensureLibraryGroups(project.libraryGroups, [folder]);
  return libraryGroups === project.libraryGroups ? project : { ...project, libraryGroups };
}

const groupIdOf = (groups: readonly LibraryGroup[], folder: string) => groups.find((group) => groupPath(group) === folder)?.id;

function withGroup(template: Template, groupId: string | undefined): Template {
  if (groupId !== undefined) return { ...template, groupId };
  const { groupId: _group, ...rest } = template;
  return rest;
}

/** Puts the presets into the folder (the empty path: the top level), adding its groups first. */
export function moveTemplatesToGroup(project: Project, ids: ReadonlySet<string>, folder: string): Project {
  if (isBuiltinFolderPath(folder)) throw new Error(readOnlyGroupMessage);
  for (const id of ids) if (isBuiltinId(id)) throw new Error(readOnlyGroupMessage);
  const placed = folder === "" ? project : addLibraryGroup(project, folder);
  const groupId = folder === "" ? undefined : groupIdOf(placed.libraryGroups, folder);
  let changed = false;
  const templates = placed.templates.map((template) => {
    if (!ids.has(template.id) || template.groupId === groupId) return template;
    changed = true;
    return withGroup(template, groupId);
  });
  if (!changed) return placed;
  return { ...placed, templates };
}

/**
 * Drops the group of the folder: its presets move to the parent folder's
 * group (none at the top level), groups below it move up one level.
 */
export function removeLibraryGroup(project: Project, path: string): Project {
  if (isBuiltinFolderPath(path)) throw new Error(readOnlyGroupMessage);
  const parent = parentPath(path);
  const groups = parent === "" ? project.libraryGroups : ensureLibraryGroups(project.libraryGroups, [parent]);
  const prefix = path + "/";
  const dropped = new Set<string>();
  const staying = new Set<string>();
  for (const group of groups) {
    const folder = groupPath(group);
    if (folder === path) dropped.add(group.id);
    else if (!folder.startsWith(prefix)) staying.add(folder);
  }
  const libraryGroups: LibraryGroup[] = [];
  for (const group of groups) {
    if (dropped.has(group.id)) continue;
    const folder = groupPath(group);
    if (!folder.startsWith(prefix)) {
      libraryGroups.push(group);
      continue;
    }
    const moved = joinPath(parent, folder.slice(prefix.length));
    if (staying.has(moved)) throw new Error(itemExistsPrefix + moved);
    staying.add(moved);
    libraryGroups.push({ ...group, path: moved });
  }
  const parentId = parent === "" ? undefined : groupIdOf(libraryGroups, parent);
  const templates = project.templates.map((template) =>
    template.groupId !== undefined && dropped.has(template.groupId) ? withGroup(template, parentId) : template,
  );
  return { ...project, templates, libraryGroups };
}
