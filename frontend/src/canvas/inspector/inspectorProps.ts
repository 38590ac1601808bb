// What the root component gives the inspector panel: the selection and one
// callback per kind of edit. The panel never changes the document itself.
import type {
  ArrowStyle,
  EditGroup,
  FrameData,
  GraphNode,
  PortPatch,
  PortSide,
  TaskDataPatch,
  TaskNode,
  TaskNodeData,
  Wire,
} from "../../document";

/** A patch, or a function of the node's current data that gives one. */
export type TaskUpdate = TaskDataPatch | ((data: TaskNodeData) => TaskDataPatch);

export interface InspectorPanelProps {
  /** The active graph's nodes. */
  nodes: readonly GraphNode[];
  /** The selected task nodes and frames. */
  selected: readonly GraphNode[];
  selectedEdges: readonly Wire[];
  /** Shown as the compact layout's drawer. */
  open: boolean;
  onClose: () => void;
  /**
   * Edits a task node's data. Changes made through one open colour picker
   * carry one `group`, so that they form one undo step.
   */
  onTaskUpdate: (nodeId: string, update: TaskUpdate, group?: EditGroup) => void;
  /** Renames or retypes a port, or deletes it (null). */
  onPortChange: (nodeId: string, side: PortSide, portId: string, patch: PortPatch | null) => void;
  onPortAdd: (nodeId: string, side: PortSide) => void;
  onSaveTemplate: (node: TaskNode) => void;
  onOpenSubgraph: (nodeId: string) => void;
  /** Edits a frame's data; `group` as for `onTaskUpdate`. */
  onFrameUpdate: (frameId: string, patch: Partial<FrameData>, group?: EditGroup) => void;
  onFrameMember: (frameId: string, memberId: string, add: boolean) => void;
  onWireArrow: (wireIds: string[], arrow: ArrowStyle) => void;
  onCreateFrame: () => void;
  customColors: readonly string[];
  onAddColor: (color: string) => void;
  onRemoveColor: (color: string) => void;
  onRemoveSelected: () => void;
  canCopy: boolean;
  canPaste: boolean;
  onCopySelection: (cut: boolean) => void;
  onPaste: () => void;
}

/** A change of the colour field: the colour or the opacity. */
export type ColorChange = { color: string } | { opacity: number };

