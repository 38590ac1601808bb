// Operations on task nodes and their tables: creating, updating, writing a
// cell, resizing a table and deleting nodes.
import {
  blankDefinition,
  builtinDefinitions,
  createTable,
  instantiateDefinition,
  newId,
  nodeKindSchema,
  removeNodes,
  setInEqualsOut,
  setSelection,
  setTableCell,
  supportsInEqualsOut,
  updateTaskData,
  type NodeDefinition,
  type TaskDataPatch,
  type TaskNode,
  type TaskNodeData,
} from "../../document";
import { z } from "../../document/zod";
import { imageReferenceSchema } from "../../media/imageReference";
import { currentCanvas, defineOperation, editCurrentGraph, findTaskNode, requireFound, requireThat, type AutomationContext, type OperationEntry } from "../context";
import { appearanceShape, idListSchema, idSchema, pointSchema, sizeSchema, tablePatchSchema } from "../vocabulary";
import {
  cellOutsideMessage,
  commentOnlyMessage,
  imageOnlyMessage,
  interfaceNodeDeletePrefix,
  kindAndTemplateMessage,
  missingBasicTemplateMessage,
  noInEqualsOutMessage,
  noTableMessage,
  tableOnlyMessage,
  templateNotFoundPrefix,
} from "./messages";
import { givenKeys, objectNow, requireUnusedObjectId } from "./shared";

const commentSize = sizeSchema(150, 90);
const imageSize = sizeSchema(150, 110);
const tableSize = sizeSchema(160, 150);
const tableCoordinate = z.int().min(1).max(10000);

/** The settings that only some kinds of node take, checked against a node's or a definition's data. */
interface KindSettings {
  inEqualsOut?: boolean;
  note?: string;
  commentSize?: unknown;
  image?: unknown;
  imageSize?: unknown;
  table?: unknown;
  tableSize?: unknown;
}

function checkKindSettings(data: Pick<TaskNodeData, "kind" | "boundary" | "subgraph">, settings: KindSettings, hasTable: boolean): void {
  requireThat(settings.inEqualsOut === undefined || supportsInEqualsOut(data), noInEqualsOutMessage);
  requireThat((settings.note === undefined && settings.commentSize === undefined) || data.kind === "comment", commentOnlyMessage);
  requireThat((settings.image === undefined && settings.imageSize === undefined) || data.kind === "image", imageOnlyMessage);
  requireThat((settings.table === undefined && settings.tableSize === undefined) || hasTable, tableOnlyMessage);
}

const createSchema = z.strictObject({
  id: idSchema.optional(),
  kind: nodeKindSchema.optional(),
  inEqualsOut: z.boolean().optional(),
  hidePortNames: z.boolean().optional(),
  templateId: idSchema.optional(),
  library: z.enum(["builtin", "project"]).default("builtin"),
  at: pointSchema.default(() => ({ x: 0, y: 0 })),
  ...appearanceShape,
  note: z.string().optional(),
  commentSize: commentSize.optional(),
  image: imageReferenceSchema.optional(),
  imageSize: imageSize.optional(),
  table: tablePatchSchema.optional(),
  tableSize: tableSize.optional(),
});

type CreateParameters = z.output<typeof createSchema>;

/** The definition a new node is made from: a preset, a built-in of the kind, or the blank custom node. */
function sourceDefinition(context: AutomationContext, parameters: CreateParameters): NodeDefinition {
  const { templateId, kind } = parameters;
  if (templateId !== undefined) {
    const candidates = parameters.library === "project" ? context.state.project.templates : (context.state.builtins ?? builtinDefinitions);
    return requireFound(
      candidates.find((definition) => definition.id === templateId),
      templateNotFoundPrefix + templateId,
    );
  }
  if (kind !== undefined && kind !== "io") {
    return requireFound(
      builtinDefinitions.find((definition) => definition.id === kind && definition.kind === kind) ??
        builtinDefinitions.find((definition) => definition.kind === kind),
      missingBasicTemplateMessage,
    );
  }
  return blankDefinition;
}

const definitionOverrides = ["title", "color", "opacity", "note", "commentSize", "image", "imageSize", "hidePortNames", "tableSize"] as const;

const nodeCreate = defineOperation("在当前画布上新建节点", createSchema, (context, parameters) => {
  requireThat(parameters.kind === undefined || parameters.templateId === undefined, kindAndTemplateMessage);
  const { graph } = currentCanvas(context);
  const id = requireUnusedObjectId(graph, parameters.id ?? newId("node"));
  let definition = sourceDefinition(context, parameters);
  checkKindSettings(definition, parameters, definition.kind === "table");
  if (parameters.inEqualsOut !== undefined) definition = setInEqualsOut(definition as TaskNodeData, parameters.inEqualsOut);
  definition = { ...definition, ...givenKeys(parameters, definitionOverrides) };
  if (parameters.table !== undefined) definition.table = createTable({ ...definition.table, ...parameters.table });
  const placed = instantiateDefinition(definition, parameters.at);
  const node: TaskNode = { ...placed, id };
  if (parameters.library === "project" && parameters.templateId !== undefined) node.data = { ...node.data, templateId: parameters.templateId };
  editCurrentGraph(context, (current) => setSelection({ ...current, nodes: [...current.nodes, node] }, [id], []));
  return node;
});

const updateSchema = z.strictObject({
  id: idSchema,
  ...appearanceShape,
  inEqualsOut: z.boolean().optional(),
  hidePortNames: z.boolean().optional(),
  note: z.string().optional(),
  commentSize: commentSize.optional(),
  image: imageReferenceSchema.nullable().optional(),
  imageSize: imageSize.optional(),
  table: tablePatchSchema.optional(),
  tableSize: tableSize.optional(),
});

const updateKeys = ["title", "color", "opacity", "inEqualsOut", "hidePortNames", "note", "commentSize", "imageSize", "tableSize"] as const;

const nodeUpdate = defineOperation("修改节点的外观和内容", updateSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const node = findTaskNode(graph, parameters.id);
  checkKindSettings(node.data, parameters, node.data.table !== undefined);
  const patch: TaskDataPatch = givenKeys(parameters, updateKeys);
  // A key given as undefined takes the image away.
  if (parameters.image !== undefined) patch.image = parameters.image ?? undefined;
  if (parameters.table !== undefined) patch.table = createTable({ ...node.data.table, ...parameters.table });
  editCurrentGraph(context, (current) => updateTaskData(current, node.id, patch));
  return objectNow(context, node.id);
});

const cellSchema = z.strictObject({ id: idSchema, row: tableCoordinate, column: tableCoordinate, value: z.string() });

const tableCell = defineOperation("写入表格节点的一个单元格", cellSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const node = findTaskNode(graph, parameters.id);
  const table = requireFound(node.data.table, noTableMessage);
  requireThat(parameters.row <= table.rows && parameters.column <= table.columns, cellOutsideMessage);
  const next = setTableCell(table, parameters.row - 1, parameters.column - 1, parameters.value);
  editCurrentGraph(context, (current) => updateTaskData(current, node.id, { table: next }));
  return { id: parameters.id, row: parameters.row, column: parameters.column, value: parameters.value };
});

const resizeSchema = z.strictObject({ id: idSchema, width: z.number().positive(), height: z.number().positive() });

const tableResize = defineOperation("调整表格节点的尺寸", resizeSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const node = findTaskNode(graph, parameters.id);
  requireThat(node.data.table !== undefined, noTableMessage);
  const size = { width: Math.max(parameters.width, 160), height: Math.max(parameters.height, 150) };
  editCurrentGraph(context, (current) => updateTaskData(current, node.id, { tableSize: size }));
  return size;
});

const nodeDelete = defineOperation("删除节点及其连线", z.strictObject({ ids: idListSchema }), (context, parameters) => {
  const { graph } = currentCanvas(context);
  for (const id of parameters.ids) {
    const node = findTaskNode(graph, id);
    requireThat(node.data.boundary === undefined, interfaceNodeDeletePrefix + id);
  }
  editCurrentGraph(context, (current) => removeNodes(current, parameters.ids));
  return parameters.ids;
});

export const nodeOperations: OperationEntry[] = [
  ["node.create", nodeCreate],
  ["node.update", nodeUpdate],
  ["table.cell", tableCell],
  ["table.resize", tableResize],
  ["node.delete", nodeDelete],
];
