// The operations on the project as a whole, the history, canvases and tabs,
// inspection and search, the view, the selection and the clipboard.
import type { OperationEntry } from "../context";

export const projectOperations: OperationEntry[] = [];
