// The data of a cascading menu: its entries, the anchor it opens at, and the
// levels that an open path of submenus unfolds into.
import type { ReactNode } from "react";

export interface MenuItem {
  /** The entry's key; the label serves when absent. Unique within one list. */
  id?: string;
  /** Already translated by the caller. */
  label: string;
  icon?: ReactNode;
  description?: string;
  shortcut?: string;
  disabled?: boolean;
  danger?: boolean;
  /** A submenu; a function is called once each time its submenu opens. */
  children?: readonly MenuItem[] | (() => readonly MenuItem[]);
  /** Shown by the submenu when its list is empty. */
  emptyLabel?: string;
  run?: () => void;
}

/** Open at a client point, or below a button. `trigger` gets the focus back on closing. */
export type MenuAnchor =
  | { x: number; y: number; trigger: HTMLElement }
  | { trigger: HTMLElement; focusLast?: boolean; x?: undefined; y?: undefined };

export function menuItemKey(item: MenuItem): string {
  return item.id ?? item.label;
}

export function isPointAnchor(anchor: MenuAnchor): anchor is { x: number; y: number; trigger: HTMLElement } {
  return typeof anchor.x === "number" && typeof anchor.y === "number";
}

/** One open submenu: the key of the entry that opened it, that entry's button, its computed list. */
export interface OpenSubmenu {
  id: string;
  trigger: HTMLElement | null;
  loaded?: readonly MenuItem[];
}

export interface MenuLevel {
  /** The key of the entry that opened the level; none for level 0. */
  id?: string;
  label: string;
  items: readonly MenuItem[];
  emptyLabel?: string;
}

/** Level 0 and one level per open submenu, stopping where an entry or its list is missing. */
export function menuLevels(label: string, items: readonly MenuItem[], path: readonly OpenSubmenu[]): MenuLevel[] {
  const levels: MenuLevel[] = [{ label, items }];
  for (const entry of path) {
    const parent = levels[levels.length - 1];
    const item = parent.items.find((candidate) => menuItemKey(candidate) === entry.id);
    if (!item || !item.children) break;
    const list = typeof item.children === "function" ? entry.loaded : item.children;
    if (!list) break;
    levels.push({ id: entry.id, label: item.label, items: list, emptyLabel: item.emptyLabel });
  }
  return levels;
}
