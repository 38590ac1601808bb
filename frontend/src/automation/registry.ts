// Every automation operation under its name.
import type { AutomationOperation } from "./context";
import { projectOperations } from "./operations";
import { canvasEditOperations } from "./operations2";

export const automationOperations: Readonly<Record<string, AutomationOperation>> = Object.fromEntries([
  ...projectOperations,
  ...canvasEditOperations,
]);

/** The operations allowed while no project is open. */
export const projectlessOperations: ReadonlySet<string> = new Set([
  "project.status",
  "project.new",
  "project.load",
  "canvas.list",
  "library.list",
  "library.view",
]);
