// The framework every automation operation is built on: the batch context,
// the operation record, the commit modes and the lookup and check helpers.
import { graphAtLocation, recordHistory, updateAtLocation } from "../document";
import type { CanvasLocation, EditGroup, FrameNode, Graph, GraphEdit, GraphNode, Project, TaskNode } from "../document";
import { z } from "../document/zod";
import {
  AutomationError,
  AutomationValidationError,
  missingCanvasMessage,
  noCanvasMessage,
  notAGroupPrefix,
  notATaskNodePrefix,
  objectNotFoundPrefix,
  type AutomationErrorCode,
} from "./protocol";
import type { AutomationState } from "./state";

export interface ViewSize {
  width: number;
  height: number;
}

export const defaultViewSize: ViewSize = { width: 1000, height: 700 };

/** One batch's working copy and bookkeeping. */
export interface AutomationContext {
  state: AutomationState;
  size: ViewSize;
  changed: boolean;
  replaced: boolean;
  editGroup: EditGroup;
}

/** "edit" records an undo step and marks the batch changed; "viewport" only marks it; "transient" does neither. */
export type CommitMode = "edit" | "viewport" | "transient";

export interface AutomationOperation<Schema extends z.ZodType = z.ZodType> {
  summary: string;
  schema: Schema;
  execute(context: AutomationContext, parameters: unknown): unknown;
}

export function newContext(state: AutomationState, size: ViewSize = defaultViewSize): AutomationContext {
  return { state: { ...state }, size, changed: false, replaced: false, editGroup: {} };
}

/** An operation record: its parameters are checked against the schema (defaults applied) before `run`. */
export function defineOperation<Schema extends z.ZodType>(
  summary: string,
  schema: Schema,
  run: (context: AutomationContext, parameters: z.output<Schema>) => unknown,
): AutomationOperation<Schema> {
  return {
    summary,
    schema,
    execute(context, parameters) {
      const checked = schema.safeParse(parameters);
      if (!checked.success) throw new AutomationValidationError(checked.error);
      return run(context, checked.data);
    },
  };
}

/** The value, or an `AutomationError` when it is null or absent. */
export function requireFound<T>(value: T | null | undefined, message: string, code: AutomationErrorCode = "NOT_FOUND"): T {
  if (value === null || value === undefined) throw new AutomationError(code, message);
  return value;
}

/** An `AutomationError` when the condition is false (0, the empty text and absent count as false). */
export function requireThat(condition: unknown, message: string, code: AutomationErrorCode = "CONFLICT"): asserts condition {
  if (!condition) throw new AutomationError(code, message);
}

/** The open canvas and its graph. */
export function currentCanvas(context: AutomationContext): { location: CanvasLocation; graph: Graph } {
  const location = requireFound(context.state.location, noCanvasMessage, "NO_CANVAS");
  const graph = requireFound(graphAtLocation(context.state.project, location), missingCanvasMessage, "NO_CANVAS");
  return { location, graph };
}

/** Puts the project in place; nothing when it is the state's project already. */
export function commitProject(context: AutomationContext, project: Project, mode: CommitMode = "edit"): void {
  const state = context.state;
  if (project === state.project) return;
  if (mode === "edit") state.history = recordHistory(state.history, state.project, context.editGroup);
  state.project = project;
  if (mode !== "transient") context.changed = true;
}

/** Applies a graph edit to the open canvas and commits the result. */
export function editCurrentGraph(context: AutomationContext, update: GraphEdit, mode: CommitMode = "edit"): void {
  const { location } = currentCanvas(context);
  commitProject(context, updateAtLocation(context.state.project, location, update), mode);
}

export function findObject(graph: Graph, id: string): GraphNode {
  return requireFound(
    graph.nodes.find((node) => node.id === id),
    objectNotFoundPrefix + id,
  );
}

export function findTaskNode(graph: Graph, id: string): TaskNode {
  const node = findObject(graph, id);
  requireThat(node.type === "task", notATaskNodePrefix + id);
  return node as TaskNode;
}

export function findGroup(graph: Graph, id: string): FrameNode {
  const node = findObject(graph, id);
  requireThat(node.type === "frame", notAGroupPrefix + id);
  return node as FrameNode;
}

/** An operation under its name, as the operation modules list them. */
export type OperationEntry = readonly [op: string, operation: AutomationOperation];
