export { CanvasTabMenu, type CanvasTabMenuProps } from "./CanvasTabMenu";
export { CanvasTabStrip, type CanvasTab, type CanvasTabStripProps } from "./CanvasTabStrip";
