// A node's icon tile, tinted by the node's colour.
import type { HTMLAttributes } from "react";
import type { Glyph } from "../../document";
import { accentStyle } from "./accentStyle";
import { glyphIcons } from "./glyphIcons";

export interface NodeGlyphProps extends HTMLAttributes<HTMLSpanElement> {
  glyph: Glyph;
  color: string;
  size?: number;
}

export function NodeGlyph({ glyph, color, size = 16, className, style, ...rest }: NodeGlyphProps) {
  const Icon = glyphIcons[glyph];
  return (
    <span {...rest} className={className ? `node-glyph ${className}` : "node-glyph"} style={{ ...style, ...accentStyle(color) }}>
      <Icon size={size} strokeWidth={1.8} aria-hidden="true" />
    </span>
  );
}
