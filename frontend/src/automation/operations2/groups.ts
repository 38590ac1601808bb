// Operations on groups: creating, restyling, resizing, membership,
// dissolving, and packing objects into a packed node.
import {
  fitFrames,
  groupSelectedNodes,
  newId,
  packableNodes,
  packSelectedNodes,
  removeNodes,
  setFrameMember,
  setSelection,
  updateFrameData,
  type GraphNode,
  type TaskNode,
} from "../../document";
import { z } from "../../document/zod";
import { currentCanvas, defineOperation, editCurrentGraph, findGroup, findObject, requireThat, type OperationEntry } from "../context";
import { appearanceShape, idListSchema, idSchema, pointSchema } from "../vocabulary";
import { expandGroupFirstMessage, groupCycleMessage, packNeedsTwoMessage } from "./messages";
import { givenKeys, objectNow, requireUnusedObjectId, selectedObjectIds } from "./shared";

const appearanceKeys = ["title", "color", "opacity"] as const;

const createSchema = z.strictObject({
  id: idSchema.optional(),
  members: z.array(idSchema).optional(),
  at: pointSchema.default(() => ({ x: 0, y: 0 })),
  ...appearanceShape,
});

const groupCreate = defineOperation("把对象放进新分组", createSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const id = requireUnusedObjectId(graph, parameters.id ?? newId("group"));
  const members = parameters.members ?? selectedObjectIds(graph);
  for (const member of members) findObject(graph, member);
  const appearance = givenKeys(parameters, appearanceKeys);
  editCurrentGraph(context, (current) => {
    const grouped = { ...current, nodes: groupSelectedNodes(setSelection(current, members, []).nodes, parameters.at, id) };
    return updateFrameData(grouped, id, appearance);
  });
  return objectNow(context, id);
});

const updateSchema = z.strictObject({ id: idSchema, ...appearanceShape });

const groupUpdate = defineOperation("修改分组的标题、颜色和不透明度", updateSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const group = findGroup(graph, parameters.id);
  editCurrentGraph(context, (current) => updateFrameData(current, group.id, givenKeys(parameters, appearanceKeys)));
  return objectNow(context, group.id);
});

const resizeSchema = z.strictObject({ id: idSchema, width: z.number().min(200), height: z.number().min(76) });

const groupResize = defineOperation("手动设置分组的尺寸", resizeSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const group = findGroup(graph, parameters.id);
  requireThat(!group.data.collapsed, expandGroupFirstMessage);
  editCurrentGraph(context, (current) => {
    const nodes = current.nodes.map((node): GraphNode =>
      node.id === group.id && node.type === "frame"
        ? { ...node, width: parameters.width, height: parameters.height, data: { ...node.data, manualSize: true } }
        : node,
    );
    return { ...current, nodes: fitFrames(nodes) };
  });
  return objectNow(context, group.id);
});

const memberSchema = z.strictObject({ id: idSchema, groupId: idSchema.nullable() });

const groupMember = defineOperation("把对象移入或移出分组", memberSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const object = findObject(graph, parameters.id);
  const target = parameters.groupId ?? object.parentId;
  if (target === undefined || parameters.groupId === object.parentId) return object;
  findGroup(graph, target);
  const nodes = setFrameMember(graph.nodes, target, object.id, parameters.groupId !== null);
  requireThat(nodes !== graph.nodes, groupCycleMessage);
  editCurrentGraph(context, (current) => ({ ...current, nodes }));
  return objectNow(context, object.id);
});

const groupDissolve = defineOperation("解散分组，成员留在原处", z.strictObject({ id: idSchema }), (context, parameters) => {
  const { graph } = currentCanvas(context);
  const group = findGroup(graph, parameters.id);
  editCurrentGraph(context, (current) => removeNodes(current, [group.id]));
  return group.id;
});

const packSchema = z.strictObject({ id: idSchema.optional(), members: idListSchema.optional() });

const groupPack = defineOperation("把对象打包成一个节点", packSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const id = requireUnusedObjectId(graph, parameters.id ?? newId("node"));
  const members = parameters.members;
  if (members) for (const member of members) findObject(graph, member);
  const selected = members ? setSelection(graph, members, []) : graph;
  requireThat(packableNodes(selected.nodes).length >= 2, packNeedsTwoMessage);
  editCurrentGraph(context, () => packSelectedNodes(selected, id));
  const packed = objectNow(context, id) as TaskNode;
  return { id, inputs: packed.data.inputs, outputs: packed.data.outputs };
});

export const groupOperations: OperationEntry[] = [
  ["group.create", groupCreate],
  ["group.update", groupUpdate],
  ["group.resize", groupResize],
  ["group.member", groupMember],
  ["group.dissolve", groupDissolve],
  ["group.pack", groupPack],
];
