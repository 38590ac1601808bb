// The names of the built-in colours, and colour comparison.
import { palette } from "../../document";

/** Source texts of the built-in colours' names, in palette order. */
export const paletteNames: ReadonlyMap<string, string> = new Map<string, string>([
  [palette[0], "薄荷绿"],
  [palette[1], "浅蓝"],
  [palette[2], "淡紫"],
  [palette[3], "玫红"],
  [palette[4], "琥珀"],
  [palette[5], "灰蓝"],
]);

/** Colours are compared in lower case. */
export function colorKey(color: string): string {
  return color.toLowerCase();
}

/** A colour can be added to the palette unless it is built in or already custom. */
export function canAddColor(color: string, customColors: readonly string[]): boolean {
  const key = colorKey(color);
  return !paletteNames.has(key) && !customColors.some((custom) => colorKey(custom) === key);
}

/** The palette menu's width. */
export const paletteMenuWidth = 116;

/** The colour menu's place relative to the palette: never beyond its left or right edge. */
type Rect = Pick<DOMRectReadOnly, "left" | "top" | "width" | "bottom">;

export function paletteMenuPlace(palette: Rect, swatch: Rect): { left: number; top: number } {
  return {
    left: Math.max(0, Math.min(swatch.left - palette.left, palette.width - paletteMenuWidth)),
    top: swatch.bottom - palette.top + 4,
  };
}
