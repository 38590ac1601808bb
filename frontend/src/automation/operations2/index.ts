// The operations that edit what lies on a canvas and what the project keeps
// beside it: nodes, tables, objects, groups, ports, wires, presets, palette.
import type { OperationEntry } from "../context";

export const canvasEditOperations: OperationEntry[] = [];
