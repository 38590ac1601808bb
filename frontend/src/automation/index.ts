// Driving the editor from outside: plans and replies, the batch engine with
// its operations, and the polling loop.
export * from "./protocol";
export * from "./state";
export {
  commitProject,
  currentCanvas,
  defaultViewSize,
  defineOperation,
  editCurrentGraph,
  findGroup,
  findObject,
  findTaskNode,
  newContext,
  requireFound,
  requireThat,
  type AutomationContext,
  type AutomationOperation,
  type CommitMode,
  type OperationEntry,
  type ViewSize,
} from "./context";
export { automationOperations, projectlessOperations } from "./registry";
export { runAutomationBatch, type AutomationBatchOutcome } from "./batch";
export { automationPollInterval, startAutomationPolling, type AutomationHandle, type AutomationRequest } from "./polling";
export { copyForAutomation, listCanvasTabs, openCanvas, replaceProject, runHistoryOperation, setViewport } from "./operations";
