// The small widgets that every part of the front end shares.
export { accentStyle } from "./accentStyle";
export { CollapseButton, type CollapseButtonProps } from "./CollapseButton";
export { glyphIcons } from "./glyphIcons";
export { IconButton, type IconButtonProps } from "./IconButton";
export { InlineEdit, type InlineEditProps } from "./InlineEdit";
export { LibraryUnsavedMark } from "./LibraryUnsavedMark";
export { NodeGlyph, type NodeGlyphProps } from "./NodeGlyph";
export { TypeBadge, type TypeBadgeProps } from "./TypeBadge";
