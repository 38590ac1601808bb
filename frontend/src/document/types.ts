// The document types: what a project, a canvas, a node, a wire and a node
// definition are. Parsed documents hold their keys in the saved order.
import type { ImageReference } from "../media/imageReference";

export type { ImageReference };

export type PortType = "int" | "float" | "string" | "list" | "dictionary" | "bytes";
export type NodeKind = "io" | "comment" | "image" | "table" | "dot";
export type Glyph =
  | "box"
  | "source"
  | "sliders"
  | "filter"
  | "merge"
  | "math"
  | "output"
  | "package"
  | "inlet"
  | "outlet"
  | "comment"
  | "image"
  | "table"
  | "dot";
export type ArrowStyle = "none" | "reverse" | "forward" | "both" | "parallel";
export type Boundary = "input" | "output";
export type TableAxis = "row" | "column";

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface Viewport {
  x: number;
  y: number;
  zoom: number;
}

export interface Port {
  id: string;
  name: string;
  type: PortType;
}

export interface PortLists {
  inputs: Port[];
  outputs: Port[];
}

export interface TableModel {
  showTitle: boolean;
  rows: number;
  columns: number;
  rowHeights: number[];
  columnWidths: number[];
  cells: string[][];
}

/** What a node is made from: a node file, a template, a task node's data. */
export interface NodeDefinition {
  format?: string;
  version?: number;
  title: string;
  kind: NodeKind;
  hidePortNames?: boolean;
  inEqualsOut?: boolean;
  originalPorts?: PortLists;
  note?: string;
  commentSize?: Size;
  image?: ImageReference;
  imageSize?: Size;
  table?: TableModel;
  tableSize?: Size;
  color: string;
  opacity: number;
  glyph: Glyph;
  inputs: Port[];
  outputs: Port[];
  subgraph?: Graph;
}

export interface TaskNodeData extends NodeDefinition {
  collapsed: boolean;
  boundary?: Boundary;
  templateId?: string;
}

/** A preset of the project; a library node file has the same shape without `groupId`. */
export interface Template extends NodeDefinition {
  id: string;
  groupId?: string;
}

export interface FrameData {
  title: string;
  color: string;
  opacity: number;
  collapsed: boolean;
  manualSize: boolean;
}

/** The box a frame would take during a drag (x, y relative to its position); never saved. */
export interface FramePreview {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface TaskNode {
  id: string;
  type: "task";
  position: Point;
  parentId?: string;
  data: TaskNodeData;
  selected?: boolean;
}

export interface FrameNode {
  id: string;
  type: "frame";
  position: Point;
  parentId?: string;
  width: number;
  height: number;
  data: FrameData;
  selected?: boolean;
  preview?: FramePreview;
}

export type GraphNode = TaskNode | FrameNode;

export interface Wire {
  id: string;
  source: string;
  target: string;
  sourceHandle: string;
  targetHandle: string;
  arrow: ArrowStyle;
  selected?: boolean;
}

/** One canvas's content; also the inside of a packed node. */
export interface Graph {
  title?: string;
  nodes: GraphNode[];
  edges: Wire[];
  viewport?: Viewport;
}

export interface LibraryGroup {
  id: string;
  title: string;
  path?: string;
}

export interface Canvas {
  id: string;
  title: string;
  graph: Graph;
}

/** The project document: the main canvas's graph keys, then the project's own. */
export interface Project extends Graph {
  format: string;
  version: number;
  name: string;
  templates: Template[];
  libraryGroups: LibraryGroup[];
  customColors: string[];
  canvases: Canvas[];
}
