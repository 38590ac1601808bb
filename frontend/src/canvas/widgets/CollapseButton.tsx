// The collapse toggle in a card's heading: a chevron that points down while
// the card is open, with its state for assistive technology. Its press
// neither starts a drag nor pans, and its click stays with it.
import type { MouseEvent } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { IconButton } from "./IconButton";

export interface CollapseButtonProps {
  collapsed: boolean;
  /** The translated label for the current state ("expand …" while collapsed). */
  label: string;
  onToggle: () => void;
}

export function CollapseButton({ collapsed, label, onToggle }: CollapseButtonProps) {
  return (
    <IconButton
      icon={collapsed ? ChevronRight : ChevronDown}
      label={label}
      className="collapse-node nodrag nopan"
      aria-expanded={!collapsed}
      onClick={(event: MouseEvent) => {
        event.stopPropagation();
        onToggle();
      }}
    />
  );
}
