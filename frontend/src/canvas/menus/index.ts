// Menus used across the front end: the floating cascading menu, its anchors
// and placement, and the popup list below a button.
import "./menus.css";

export { ContextMenu, type ContextMenuProps } from "./ContextMenu";
export { menuAnchorFromEvent } from "./menuAnchor";
export { menuItemKey, menuLevels, type MenuAnchor, type MenuItem, type MenuLevel, type OpenSubmenu } from "./menuModel";
export { clampIntoWindow, placeWithinWindow, submenuPlace, windowMargin, type SubmenuPlace } from "./placement";
export { focusableMenuButtons, usePopupMenu, type PopupMenu } from "../usePopupMenu";
