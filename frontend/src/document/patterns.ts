// Text patterns shared by the schema and the quick reader.

/** Letters, digits, "_" and "-"; at least one. */
export const idPattern = /^[A-Za-z0-9_-]+$/;

/** "#" and six hexadecimal digits of either case. */
export const colorPattern = /^#[0-9a-fA-F]{6}$/;
