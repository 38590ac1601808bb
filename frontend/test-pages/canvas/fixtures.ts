// Graphs for the canvas test page, written in a compact form.
import {
  blankDefinition,
  builtinDefinitions,
  createTable,
  createTaskNode,
  fitFrames,
  type ArrowStyle,
  type FrameNode,
  type Graph,
  type GraphNode,
  type NodeKind,
  type Port,
  type PortType,
  type TableModel,
  type TaskNode,
  type Wire,
} from "../../src/document";
import { generateLayout } from "./generate";

export interface TaskSpec {
  id: string;
  kind?: NodeKind;
  x: number;
  y: number;
  parent?: string;
  title?: string;
  /** "name:type", or a type alone for an unnamed port. */
  inputs?: string[];
  outputs?: string[];
  w?: number;
  h?: number;
  collapsed?: boolean;
  color?: string;
  opacity?: number;
  note?: string;
  table?: Partial<TableModel>;
  selected?: boolean;
  hideNames?: boolean;
  packed?: boolean;
  template?: string;
}

export interface FrameSpec {
  id: string;
  frame: true;
  x: number;
  y: number;
  w?: number;
  h?: number;
  parent?: string;
  title?: string;
  collapsed?: boolean;
  color?: string;
  opacity?: number;
  selected?: boolean;
}

/** [id, source, source port index, target, target port index, arrow]. */
export type WireSpec = [string, string, number, string, number, ArrowStyle?];

export interface GraphSpec {
  nodes: (TaskSpec | FrameSpec)[];
  wires?: WireSpec[];
  viewport?: { x: number; y: number; zoom: number };
  /** False keeps the frames as given instead of fitting them around their members. */
  fit?: boolean;
}

const types = new Set<PortType>(["int", "float", "string", "list", "dictionary", "bytes"]);

function ports(nodeId: string, side: "i" | "o", specs: string[] | undefined): Port[] {
  return (specs ?? []).map((text, index) => {
    const [first, second] = text.split(":");
    const type = (second ?? (types.has(first as PortType) ? first : "int")) as PortType;
    const name = second === undefined ? (types.has(first as PortType) ? "" : first) : first;
    return { id: `${nodeId}-${side}${index}`, name, type };
  });
}

const dotDefinition = builtinDefinitions.find((definition) => definition.kind === "dot")!;

function taskNode(spec: TaskSpec): TaskNode {
  const kind = spec.kind ?? "io";
  let inputs = ports(spec.id, "i", spec.inputs);
  let outputs = ports(spec.id, "o", spec.outputs);
  if (kind === "comment") {
    inputs = [{ id: "comment-in", name: "", type: "string" }];
    outputs = [{ id: "comment-out", name: "", type: "string" }];
  } else if (kind === "dot") {
    const type = (spec.outputs?.[0] as PortType | undefined) ?? "list";
    inputs = [{ id: "dot-in", name: "", type }];
    outputs = [{ id: "dot-out", name: "", type }];
  }
  const base = kind === "dot" ? dotDefinition : blankDefinition;
  const node = createTaskNode(spec.id, { ...base, kind, title: spec.title ?? (kind === "dot" ? base.title : spec.id), inputs, outputs }, { x: spec.x, y: spec.y });
  const data = { ...node.data };
  data.glyph = ({ io: "box", comment: "comment", image: "image", table: "table", dot: "dot" } as const)[kind];
  if (spec.color) data.color = spec.color;
  if (spec.opacity !== undefined) data.opacity = spec.opacity;
  if (spec.collapsed) data.collapsed = true;
  if (spec.hideNames) data.hidePortNames = true;
  if (spec.note !== undefined) data.note = spec.note;
  if (spec.template) data.templateId = spec.template;
  if (spec.packed) {
    data.glyph = "package";
    data.subgraph = { nodes: [], edges: [] };
  }
  const size = spec.w !== undefined && spec.h !== undefined ? { width: spec.w, height: spec.h } : undefined;
  if (kind === "comment" && size) data.commentSize = size;
  if (kind === "image" && size) data.imageSize = size;
  if (kind === "table") {
    data.table = createTable(spec.table ?? {});
    data.tableSize = size ?? { width: 344, height: 212 };
  }
  const result: TaskNode = { ...node, data };
  if (spec.parent) result.parentId = spec.parent;
  if (spec.selected) result.selected = true;
  return result;
}

function frameNode(spec: FrameSpec): FrameNode {
  const frame: FrameNode = {
    id: spec.id,
    type: "frame",
    position: { x: spec.x, y: spec.y },
    width: spec.w ?? 272,
    height: spec.h ?? 146,
    data: {
      title: spec.title ?? spec.id,
      color: spec.color ?? "#6edec4",
      opacity: spec.opacity ?? 1,
      collapsed: spec.collapsed === true,
      manualSize: spec.w !== undefined,
    },
  };
  if (spec.parent) frame.parentId = spec.parent;
  if (spec.selected) frame.selected = true;
  return frame;
}

/** The generated measuring graph as a spec of this page. */
export function generatedSpec(count: number, wireCount: number, frameCount: number): GraphSpec {
  const layout = generateLayout(count, wireCount, frameCount);
  const nodes: GraphSpec["nodes"] = [];
  const placed = new Set<number>();
  layout.frames.forEach((frame, index) => {
    nodes.push({ id: frame.id, frame: true, x: frame.x, y: frame.y, title: `Group ${index + 1}` });
    layout.nodes.forEach((node, member) => {
      if (node.frame !== index) return;
      placed.add(member);
      nodes.push({ id: node.id, x: node.x - frame.x, y: node.y - frame.y, parent: frame.id, title: `Node ${member}`, inputs: ["a:int", "b:int"], outputs: ["out:int"] });
    });
  });
  layout.nodes.forEach((node, index) => {
    if (!placed.has(index)) nodes.push({ id: node.id, x: node.x, y: node.y, title: `Node ${index}`, inputs: ["a:int", "b:int"], outputs: ["out:int"] });
  });
  return {
    viewport: { x: 40, y: 80, zoom: 0.5 },
    nodes,
    wires: layout.wires.map(([source, target, input], index) => [`w${index}`, `n${source}`, 0, `n${target}`, input] as WireSpec),
  };
}

export function buildGraph(spec: GraphSpec): Graph {
  const nodes: GraphNode[] = spec.nodes.map((item) => ("frame" in item ? frameNode(item) : taskNode(item)));
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const edges: Wire[] = (spec.wires ?? []).map(([id, source, out, target, input, arrow]) => {
    const from = byId.get(source) as TaskNode;
    const to = byId.get(target) as TaskNode;
    return {
      id,
      source,
      target,
      sourceHandle: from.data.outputs[out].id,
      targetHandle: to.data.inputs[input].id,
      arrow: arrow ?? "forward",
    };
  });
  const graph: Graph = { nodes: spec.fit === false ? nodes : fitFrames(nodes), edges };
  if (spec.viewport) graph.viewport = spec.viewport;
  return graph;
}

/** Every node kind, all five arrow styles, a collapsed frame with proxy sockets, frames under wires. */
export const showcase: GraphSpec = {
  viewport: { x: 40, y: 70, zoom: 0.78 },
  nodes: [
    { id: "group-a", frame: true, x: 0, y: 0, title: "Sources", color: "#7faaf5" },
    { id: "source", x: 24, y: 46, parent: "group-a", title: "Customer data", outputs: ["rows:list", "count:int", "name:string"], color: "#7faaf5" },
    { id: "params", x: 24, y: 210, parent: "group-a", title: "Parameters", outputs: ["limit:int", "ratio:float"], color: "#eeb76b", template: "t-params" },
    { id: "filter", x: 430, y: 40, title: "Filter records", inputs: ["rows:list", "limit:int"], outputs: ["kept:list", "dropped:list"], color: "#ae96f7" },
    { id: "math", x: 430, y: 250, title: "Numeric operation", inputs: ["a:float", "b:float"], outputs: ["result:float"], color: "#ee8ba4" },
    { id: "dot", kind: "dot", x: 760, y: 74, outputs: ["list"], color: "#6edec4" },
    { id: "merge", x: 880, y: 20, title: "Merge data", inputs: ["left:list", "right:list"], outputs: ["merged:list"], color: "#6edec4", packed: true },
    { id: "output", x: 1240, y: 40, title: "Output", inputs: ["data:list", "note:string"], color: "#9ba9bf" },
    { id: "group-b", frame: true, x: 880, y: 250, title: "Reporting", color: "#ee8ba4", collapsed: true },
    { id: "report", x: 24, y: 46, parent: "group-b", title: "Report", inputs: ["values:float", "total:int"], outputs: ["text:string"] },
    { id: "comment", kind: "comment", x: 60, y: 430, w: 250, h: 150, note: "Rows arrive once a day.\nCheck the limit before merging." },
    { id: "image", kind: "image", x: 380, y: 440, w: 220, h: 180, title: "Diagram", inputs: ["in:bytes"] },
    { id: "table", kind: "table", x: 660, y: 430, w: 360, h: 230, title: "Thresholds", table: { rows: 6, columns: 3, cells: [["Name", "Low", "High"], ["alpha", "1", "4"], ["beta", "2", "8"]] }, inputs: ["rows:list"] },
  ],
  wires: [
    ["w-none", "source", 0, "filter", 0, "none"],
    ["w-forward", "params", 0, "filter", 1, "forward"],
    ["w-reverse", "filter", 0, "dot", 0, "reverse"],
    ["w-both", "dot", 0, "merge", 0, "both"],
    ["w-parallel", "merge", 0, "output", 0, "parallel"],
    ["w-diff", "source", 1, "math", 0, "forward"],
    ["w-into-group", "math", 0, "report", 0, "forward"],
    ["w-out-group", "report", 0, "output", 1, "forward"],
    ["w-table", "filter", 1, "table", 0, "forward"],
  ],
};
