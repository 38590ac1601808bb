// Pieces shared by the header's menus: their entry icons and opening a closed
// menu from its button with the arrow keys.
import type { KeyboardEvent } from "react";
import type { LucideIcon } from "lucide-react";
import type { MenuAnchor } from "../../canvas/menus";

/** An entry's icon, hidden from assistive technology. */
export function menuIcon(Icon: LucideIcon) {
  return <Icon size={16} aria-hidden="true" className="shell-menu-icon" />;
}

/** ArrowDown opens the menu on its first entry, ArrowUp on its last; other keys pass. */
export function openMenuByKey(event: KeyboardEvent<HTMLButtonElement>, open: (anchor: MenuAnchor) => void): void {
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  event.preventDefault();
  event.stopPropagation();
  open({ trigger: event.currentTarget, focusLast: event.key === "ArrowUp" });
}
