// The context menu of a canvas tab: close the tab, or delete the canvas.
import { useMemo } from "react";
import { Trash2, X } from "lucide-react";
import { ContextMenu, type MenuAnchor, type MenuItem } from "../../canvas/menus";
import { translate } from "../i18n";

export interface CanvasTabMenuProps {
  anchor: MenuAnchor;
  /** Closes the tab the menu was opened for. */
  onCloseTab: () => void;
  /** Deletes that canvas with every tab inside it. */
  onDelete: () => void;
  /** The menu itself closes: the request is removed. */
  onClose: () => void;
}

export function CanvasTabMenu({ anchor, onCloseTab, onDelete, onClose }: CanvasTabMenuProps) {
  const items = useMemo<MenuItem[]>(
    () => [
      { id: "close", label: translate("关闭"), icon: <X size={15} aria-hidden="true" />, run: onCloseTab },
      { id: "delete", label: translate("删除"), icon: <Trash2 size={15} aria-hidden="true" />, danger: true, run: onDelete },
    ],
    [onCloseTab, onDelete],
  );
  return <ContextMenu anchor={anchor} label={translate("画布菜单")} items={items} onClose={onClose} />;
}
