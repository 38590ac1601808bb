// The items of the library panel's context menus.
import { FolderPlus, Save, SquarePlus, Trash2 } from "lucide-react";
import type { MenuItem } from "../../canvas/menus";
import { translate } from "../../shell/i18n";

export type PanelMenuTarget = { kind: "templates"; ids: readonly string[] } | { kind: "folder"; folder: string } | { kind: "background" };

export interface PanelMenuActions {
  unsaved: ReadonlySet<string>;
  saveDisabled: boolean;
  onSave: (ids: string[]) => void;
  onRemove: (ids: string[]) => void;
  onRemoveGroup: (folder: string) => void;
  openForm: (kind: "folder" | "node", folder: string) => void;
}

const newNodeItem = (actions: PanelMenuActions, folder: string): MenuItem => ({
  id: "new-node",
  label: translate("新建节点"),
  icon: <SquarePlus size={15} aria-hidden="true" />,
  run: () => actions.openForm("node", folder),
});

export function panelMenuItems(target: PanelMenuTarget, actions: PanelMenuActions): MenuItem[] {
  if (target.kind === "templates") {
    const unsaved = target.ids.filter((id) => actions.unsaved.has(id));
    return [
      {
        id: "save",
        label: translate("保存"),
        icon: <Save size={15} aria-hidden="true" />,
        disabled: actions.saveDisabled || unsaved.length === 0,
        run: () => actions.onSave(unsaved),
      },
      { id: "delete", label: translate("删除"), icon: <Trash2 size={15} aria-hidden="true" />, danger: true, run: () => actions.onRemove([...target.ids]) },
    ];
  }
  if (target.kind === "folder") {
    return [
      newNodeItem(actions, target.folder),
      {
        id: "delete-group",
        label: translate("删除分组"),
        icon: <Trash2 size={15} aria-hidden="true" />,
        danger: true,
        run: () => actions.onRemoveGroup(target.folder),
      },
    ];
  }
  return [
    newNodeItem(actions, ""),
    { id: "new-group", label: translate("新建分组"), icon: <FolderPlus size={15} aria-hidden="true" />, run: () => actions.openForm("folder", "") },
  ];
}
