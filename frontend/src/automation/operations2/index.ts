// The operations that edit what lies on a canvas and what the project keeps
// beside it: nodes, tables, objects, groups, ports, wires, presets, palette.
import type { OperationEntry } from "../context";
import { groupOperations } from "./groups";
import { libraryOperations } from "./library";
import { nodeOperations } from "./nodes";
import { objectOperations } from "./objects";
import { paletteOperations } from "./palette";
import { portOperations } from "./ports";
import { wireOperations } from "./wires";

export { findPort } from "./ports";
export { requireWritableLibraryGroup } from "./library";

export const canvasEditOperations: OperationEntry[] = [
  ...nodeOperations,
  ...objectOperations,
  ...groupOperations,
  ...portOperations,
  ...wireOperations,
  ...libraryOperations,
  ...paletteOperations,
];
