// Operations on a node's ports: adding, renaming or retyping, removing and
// reordering them.
import { appendPort, duplicatePortNameMessage, editPort, isPortNameTaken, movePort, newId, type Graph, type Port, type PortPatch } from "../../document";
import { z } from "../../document/zod";
import { currentCanvas, defineOperation, editCurrentGraph, findTaskNode, requireFound, requireThat, type OperationEntry } from "../context";
import { directionSchema, idSchema, portTypeSchema } from "../vocabulary";
import { packedPortRemoveMessage, packedPortTypeMessage, portAddRefusedMessage, portIndexMessage, portNotFoundPrefix } from "./messages";

type Direction = z.output<typeof directionSchema>;

/** The port with that id on that side of the task node. */
export function findPort(graph: Graph, nodeId: string, direction: Direction, portId: string): Port {
  const node = findTaskNode(graph, nodeId);
  return requireFound(
    node.data[direction].find((port) => port.id === portId),
    portNotFoundPrefix + portId,
  );
}

const portShape = { nodeId: idSchema, direction: directionSchema, id: idSchema };

const addSchema = z.strictObject({
  nodeId: idSchema,
  direction: directionSchema,
  id: idSchema.optional(),
  name: z.string().optional(),
  type: portTypeSchema.default("int"),
});

const portAdd = defineOperation("给节点添加端口", addSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const { nodeId, direction, name, type } = parameters;
  const node = findTaskNode(graph, nodeId);
  requireThat(name === undefined || !isPortNameTaken(node.data[direction], name), duplicatePortNameMessage(direction));
  const id = parameters.id ?? newId("port");
  const next = appendPort(graph, nodeId, direction, { id, name, type });
  requireThat(next !== graph, portAddRefusedMessage);
  editCurrentGraph(context, () => next);
  return findPort(currentCanvas(context).graph, nodeId, direction, id);
});

const updateSchema = z.strictObject({ ...portShape, name: z.string().optional(), type: portTypeSchema.optional() });

const portUpdate = defineOperation("修改端口的名称或类型", updateSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const { nodeId, direction, id, name, type } = parameters;
  const node = findTaskNode(graph, nodeId);
  findPort(graph, nodeId, direction, id);
  requireThat(name === undefined || !isPortNameTaken(node.data[direction], name, id), duplicatePortNameMessage(direction));
  const patch: PortPatch = {};
  if (name !== undefined) patch.name = name;
  if (type !== undefined) patch.type = type;
  const next = editPort(graph, nodeId, direction, id, patch);
  requireThat(next !== graph, packedPortTypeMessage);
  editCurrentGraph(context, () => next);
  return findPort(currentCanvas(context).graph, nodeId, direction, id);
});

const portRemove = defineOperation("删除端口及其连线", z.strictObject(portShape), (context, parameters) => {
  const { graph } = currentCanvas(context);
  const { nodeId, direction, id } = parameters;
  findPort(graph, nodeId, direction, id);
  const next = editPort(graph, nodeId, direction, id);
  requireThat(next !== graph, packedPortRemoveMessage);
  editCurrentGraph(context, () => next);
  return id;
});

const reorderSchema = z.strictObject({ ...portShape, index: z.int().min(0) });

const portReorder = defineOperation("调整端口的顺序", reorderSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const { nodeId, direction, id, index } = parameters;
  findPort(graph, nodeId, direction, id);
  requireThat(index < findTaskNode(graph, nodeId).data[direction].length, portIndexMessage);
  editCurrentGraph(context, (current) => movePort(current, nodeId, direction, id, index));
  return { nodeId, direction, id, index };
});

export const portOperations: OperationEntry[] = [
  ["port.add", portAdd],
  ["port.update", portUpdate],
  ["port.remove", portRemove],
  ["port.reorder", portReorder],
];
