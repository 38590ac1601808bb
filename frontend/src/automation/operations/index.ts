// The operations on the project as a whole, the history, canvases and tabs,
// inspection and search, the view, the selection and the clipboard.
import type { OperationEntry } from "../context";
import { canvasOperations } from "./canvases";
import { inspectOperations } from "./inspect";
import { projectOperationsList } from "./project";
import { selectionOperations } from "./selection";
import { viewOperations } from "./view";

export { replaceProject, runHistoryOperation } from "./project";
export { listCanvasTabs, openCanvas } from "./tabs";
export { setViewport } from "./view";
export { copyForAutomation } from "./selection";

export const projectOperations: OperationEntry[] = [
  ...projectOperationsList,
  ...canvasOperations,
  ...inspectOperations,
  ...viewOperations,
  ...selectionOperations,
];
