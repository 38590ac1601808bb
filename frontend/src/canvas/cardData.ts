// The data and callbacks the canvas adds to each task node and frame for
// their views, and the React Flow node types built from them.
import type { Node } from "@xyflow/react";
import type { FrameData, FramePreview, Port, TableModel, TaskNodeData } from "../document";

export type PortDirection = "inputs" | "outputs";

/** The node a task card's view data belongs to. */
export interface TaskCardOf {
  nodeId: string;
}

/**
 * What the canvas adds to a task node's data for its card. The functions are
 * the same for every card of a canvas: called on a card's view data
 * (`data.rename(title)`), each acts on that data's node.
 */
export interface TaskCardData extends TaskCardOf {
  unsavedTemplate: boolean;
  toggleCollapsed: (this: TaskCardOf) => void;
  reorderPort: (this: TaskCardOf, direction: PortDirection, portId: string, toIndex: number) => void;
  renamePort: (this: TaskCardOf, direction: PortDirection, portId: string, name: string) => void;
  rename: (this: TaskCardOf, title: string) => void;
  updateNote: (this: TaskCardOf, text: string) => void;
  updateTable: (this: TaskCardOf, change: (table: TableModel) => TableModel) => void;
}

/** The functions of a task card's view data, as the canvas hands them to every card. */
export type TaskCardCallbacks = Omit<TaskCardData, "unsavedTemplate" | "nodeId">;

export interface FrameCardData {
  memberCount: number;
  hasGroups: boolean;
  minWidth: number;
  minHeight: number;
  proxyInputs: Port[];
  proxyOutputs: Port[];
  preview?: FramePreview;
  toggleCollapsed: () => void;
  rename: (title: string) => void;
}

export type TaskCardNodeData = TaskNodeData & TaskCardData & Record<string, unknown>;
export type FrameCardNodeData = FrameData & FrameCardData & Record<string, unknown>;
export type TaskCardNode = Node<TaskCardNodeData, "task">;
export type FrameCardNode = Node<FrameCardNodeData, "frame">;
export type CanvasNode = TaskCardNode | FrameCardNode;

/**
 * Whether a card would draw the same: a card draws only its node's id, data
 * and selection, so a move (a new position or drag flag) leaves it as it is.
 */
export function sameCardProps(
  before: { id: string; data: unknown; selected?: boolean },
  after: { id: string; data: unknown; selected?: boolean },
): boolean {
  return before.id === after.id && before.data === after.data && before.selected === after.selected;
}
