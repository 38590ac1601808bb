// Constructors of nodes, wires, frames and templates. New ids come from
// `newId`; default titles are translated when they are made.
import { defaultArrowStyle, defaultFrameSize, defaultTableSize, fixedPorts, palette } from "./constants";
import { findBoundaryNodes } from "./graphRules";
import { newId } from "./ids";
import { definitionKeyOrder } from "./normalize";
import { parseGraph } from "./parse";
import { translate } from "../shell/i18n/language";
import type { FrameNode, NodeDefinition, Point, Port, PortLists, TaskNode, TaskNodeData, Template, Wire } from "./types";

/** The base of new custom nodes. Its title is stored text, the same in both languages. */
export const blankDefinition: NodeDefinition = {
  title: "自定义节点",
  kind: "io",
  color: palette[0],
  opacity: 1,
  glyph: "box",
  inputs: [],
  outputs: [],
};

// The definition fields a task node takes over, in saved order: those of a
// definition from `title` to `subgraph`.
type DefinitionField = Exclude<keyof NodeDefinition, "format" | "version">;
const carriedFields = definitionKeyOrder.slice(
  definitionKeyOrder.indexOf("title"),
  definitionKeyOrder.indexOf("subgraph") + 1,
) as readonly DefinitionField[];

/**
 * A task node whose data shares the definition's values (nothing is copied;
 * never change them in place). A table without a size gets 344 x 212.
 */
export function createTaskNode(id: string, definition: NodeDefinition, position: Point): TaskNode {
  const data: Record<string, unknown> = {};
  for (const key of carriedFields) {
    if (definition[key] !== undefined) data[key] = definition[key];
    else if (key === "tableSize" && definition.table !== undefined) data.tableSize = { ...defaultTableSize };
  }
  data.collapsed = false;
  return { id, type: "task", position, data: data as unknown as TaskNodeData };
}

/**
 * A node placed from a definition, with a new id. A packed definition gets a
 * copy of its inner canvas and takes its ports from the interface nodes;
 * any other gets new port ids (one id per earlier id, `originalPorts`
 * included). Comments and dots get their fixed ports.
 */
export function instantiateDefinition(definition: NodeDefinition, position: Point): TaskNode {
  if (definition.subgraph !== undefined) {
    const subgraph = parseGraph(definition.subgraph);
    const { inlet, outlet } = findBoundaryNodes(subgraph);
    const packed = { ...definition, subgraph, inputs: inlet?.data.outputs ?? [], outputs: outlet?.data.inputs ?? [] };
    return createTaskNode(newId("node"), packed, position);
  }
  const renewed = new Map<string, string>();
  const renew = (port: Port): Port => {
    let id = renewed.get(port.id);
    if (id === undefined) {
      id = newId("port");
      renewed.set(port.id, id);
    }
    return { ...port, id };
  };
  let inputs = definition.inputs.map(renew);
  let outputs = definition.outputs.map(renew);
  const original = definition.originalPorts;
  const originalPorts: PortLists | undefined = original && { inputs: original.inputs.map(renew), outputs: original.outputs.map(renew) };
  if (definition.kind === "comment") {
    inputs = [{ ...fixedPorts.comment.input }];
    outputs = [{ ...fixedPorts.comment.output }];
  } else if (definition.kind === "dot") {
    const type = definition.outputs[0]?.type ?? "list";
    inputs = [{ ...fixedPorts.dot.input, type }];
    outputs = [{ ...fixedPorts.dot.output, type }];
  }
  const placed: NodeDefinition = { ...definition, inputs, outputs };
  if (originalPorts) placed.originalPorts = originalPorts;
  return createTaskNode(newId("node"), placed, position);
}

export function createWire(id: string, source: string, sourceHandle: string, target: string, targetHandle: string): Wire {
  return { id, source, target, sourceHandle, targetHandle, arrow: defaultArrowStyle };
}

/** A new empty frame titled "新分组" in the current language. */
export function createFrame(position: Point, id: string = newId("group")): FrameNode {
  return {
    id,
    type: "frame",
    position,
    width: defaultFrameSize.width,
    height: defaultFrameSize.height,
    data: { title: translate("新分组"), color: palette[0], opacity: 1, collapsed: false, manualSize: false },
  };
}

// A template takes them over too, but for its own title and a copy of the inner canvas.
const templateFields = carriedFields.filter((key) => key !== "title" && key !== "subgraph");

/** A template made from a node: its definition fields and port ids, a copy of its inner canvas. */
export function templateFromNode(node: TaskNode, id: string = newId("template")): Template {
  const data = node.data;
  const template: Record<string, unknown> = { title: data.title === "" ? translate("未命名节点") : data.title };
  for (const key of templateFields) if (data[key] !== undefined) template[key] = data[key];
  if (data.subgraph !== undefined) template.subgraph = parseGraph(data.subgraph);
  template.id = id;
  return template as unknown as Template;
}
