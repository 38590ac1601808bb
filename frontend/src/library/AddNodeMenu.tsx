// The canvas menu that adds a node: one submenu per library folder and the
// nodes of each folder, built-ins in the interface language.
import { useMemo } from "react";
import { Folder } from "lucide-react";
import { localizeBuiltin, type NodeDefinition } from "../document";
import { ContextMenu, type MenuAnchor, type MenuItem } from "../canvas/menus";
import { NodeGlyph } from "../canvas/widgets";
import { isBuiltinId } from "../Nodes/builtinLibrary";
import { translate } from "../shell/i18n";
import { baseName, parentPath } from "./paths";
import type { LibraryCatalog } from "./types";

type Definition = NodeDefinition & { id: string };

/** The menu's items: in every list the subfolders first, then the nodes. */
export function buildAddNodeMenu(catalog: LibraryCatalog, onAdd: (definition: Definition) => void): MenuItem[] {
  const folders = new Map<string, MenuItem[]>([["", []]]);
  const nodes = new Map<string, MenuItem[]>([["", []]]);
  for (const folder of catalog.folders) {
    folders.set(folder, []);
    nodes.set(folder, []);
  }
  for (const folder of catalog.folders) {
    const parent = folders.get(parentPath(folder));
    if (!parent) continue;
    const label = baseName(folder);
    parent.push({
      id: "folder:" + folder,
      label,
      icon: <Folder size={15} aria-hidden="true" />,
      children: () => [...(folders.get(folder) ?? []), ...(nodes.get(folder) ?? [])],
    });
  }
  for (const entry of catalog.entries) {
    const definition = isBuiltinId(entry.definition.id) ? localizeBuiltin(entry.definition) : entry.definition;
    nodes.get(parentPath(entry.path))?.push({
      id: definition.id,
      label: definition.title,
      icon: <NodeGlyph glyph={definition.glyph} color={definition.color} size={13} />,
      run: () => onAdd(definition),
    });
  }
  return [...(folders.get("") ?? []), ...(nodes.get("") ?? [])];
}

export interface AddNodeMenuProps {
  anchor: MenuAnchor;
  catalog: LibraryCatalog;
  onAddNode: (definition: Definition) => void;
  onDismiss: () => void;
}

export function AddNodeMenu({ anchor, catalog, onAddNode, onDismiss }: AddNodeMenuProps) {
  const items = useMemo(() => buildAddNodeMenu(catalog, onAddNode), [catalog, onAddNode]);
  return <ContextMenu anchor={anchor} label={translate("画布菜单")} items={items} onClose={onDismiss} />;
}
