// Operations that collapse, move, nudge and align the objects of a canvas.
import { absolutePosition, alignSelection, framesById, moveNodes, setCollapsed, setSelection, subtractPoints } from "../../document";
import { z } from "../../document/zod";
import { currentCanvas, defineOperation, editCurrentGraph, findObject, findTaskNode, requireThat, type OperationEntry } from "../context";
import { idListSchema, idSchema, pointSchema } from "../vocabulary";
import { alignNeedsTwoMessage, nothingToMoveMessage } from "./messages";
import { objectNow, selectedObjectIds } from "./shared";

const collapseSchema = z.strictObject({ id: idSchema, collapsed: z.boolean() });

const objectCollapse = defineOperation("折叠或展开节点或分组", collapseSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  findObject(graph, parameters.id);
  editCurrentGraph(context, (current) => setCollapsed(current, parameters.id, parameters.collapsed));
  return { id: parameters.id, collapsed: parameters.collapsed };
});

const moveSchema = z.strictObject({ id: idSchema, to: pointSchema, transfer: z.boolean().default(false) });

const objectMove = defineOperation("把对象移到画布上的绝对位置", moveSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const object = findObject(graph, parameters.id);
  const delta = subtractPoints(parameters.to, absolutePosition(object, framesById(graph.nodes)));
  editCurrentGraph(context, (current) => moveNodes(current, [object.id], delta, parameters.transfer));
  return objectNow(context, object.id);
});

const nudgeSchema = z.strictObject({ ids: idListSchema.optional(), delta: pointSchema, transfer: z.boolean().default(false) });

const objectNudge = defineOperation("按偏移量移动对象", nudgeSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const ids = parameters.ids ?? selectedObjectIds(graph);
  requireThat(ids.length > 0, nothingToMoveMessage);
  for (const id of ids) findObject(graph, id);
  editCurrentGraph(context, (current) => moveNodes(current, ids, parameters.delta, parameters.transfer));
  return ids;
});

const alignSchema = z.strictObject({ ids: idListSchema.optional(), edge: z.enum(["left", "right", "top", "bottom"]) });

const objectAlign = defineOperation("对齐节点的边缘", alignSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const ids = parameters.ids
    ? [...new Set(parameters.ids)]
    : graph.nodes.filter((node) => node.selected === true && node.type === "task").map((node) => node.id);
  requireThat(ids.length >= 2, alignNeedsTwoMessage);
  for (const id of ids) findTaskNode(graph, id);
  editCurrentGraph(context, (current) => alignSelection(setSelection(current, ids, []), parameters.edge));
  return ids;
});

export const objectOperations: OperationEntry[] = [
  ["object.collapse", objectCollapse],
  ["object.move", objectMove],
  ["object.nudge", objectNudge],
  ["object.align", objectAlign],
];
