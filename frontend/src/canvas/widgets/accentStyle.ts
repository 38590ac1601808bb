// The inline style through which a view is tinted: the style sheet derives
// backgrounds, borders and icon colours from the custom property --accent.
import type { CSSProperties } from "react";

export function accentStyle(color: string): CSSProperties {
  return { "--accent": color } as CSSProperties;
}
