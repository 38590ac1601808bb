// A port type's name in its type colour.
import type { HTMLAttributes } from "react";
import { portTypeColors, type PortType } from "../../document";
import { accentStyle } from "./accentStyle";

export interface TypeBadgeProps extends HTMLAttributes<HTMLSpanElement> {
  type: PortType;
}

export function TypeBadge({ type, className, style, ...rest }: TypeBadgeProps) {
  return (
    <span {...rest} className={className ? `type-badge ${className}` : "type-badge"} style={{ ...style, ...accentStyle(portTypeColors[type]) }}>
      {type}
    </span>
  );
}
