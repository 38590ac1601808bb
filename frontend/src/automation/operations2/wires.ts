// Operations on wires: connecting, splicing a Dot in, arrow styles and
// removing wires.
import { connectWire, insertDotIntoWire, newId, setWireArrows, type Graph, type Wire } from "../../document";
import { z } from "../../document/zod";
import { currentCanvas, defineOperation, editCurrentGraph, requireThat, type OperationEntry } from "../context";
import { wireNotFoundPrefix, type AutomationErrorCode } from "../protocol";
import { arrowSchema, idListSchema, idSchema } from "../vocabulary";
import { connectRefusedMessage, dotInsertRefusedMessage } from "./messages";

function requireWires(graph: Graph, ids: readonly string[], code: AutomationErrorCode): void {
  const present = new Set(graph.edges.map((wire) => wire.id));
  for (const id of ids) requireThat(present.has(id), wireNotFoundPrefix + id, code);
}

const connectSchema = z.strictObject({
  id: idSchema.optional(),
  source: idSchema,
  sourceHandle: idSchema,
  target: idSchema,
  targetHandle: idSchema,
  arrow: arrowSchema.optional(),
});

const edgeConnect = defineOperation("用连线连接两个端口", connectSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const wire: Wire = {
    id: parameters.id ?? newId("link"),
    source: parameters.source,
    target: parameters.target,
    sourceHandle: parameters.sourceHandle,
    targetHandle: parameters.targetHandle,
    arrow: parameters.arrow ?? context.state.view.wireArrow,
  };
  const next = connectWire(graph, wire);
  requireThat(next !== graph, connectRefusedMessage);
  editCurrentGraph(context, () => next);
  const { id, source, sourceHandle, target, targetHandle, arrow } = wire;
  return { id, source, sourceHandle, target, targetHandle, arrow };
});

const dotSchema = z.strictObject({ id: idSchema, edgeId: idSchema, nextEdgeId: idSchema.optional() });

const dotInsert = defineOperation("把 Dot 插入一条连线", dotSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  const nextEdgeId = parameters.nextEdgeId ?? newId("link");
  const next = insertDotIntoWire(graph, parameters.id, parameters.edgeId, nextEdgeId);
  requireThat(next !== graph, dotInsertRefusedMessage);
  editCurrentGraph(context, () => next);
  return { id: parameters.id, edgeId: parameters.edgeId, nextEdgeId };
});

const updateSchema = z.strictObject({ ids: idListSchema, arrow: arrowSchema });

const edgeUpdate = defineOperation("设置连线的箭头样式", updateSchema, (context, parameters) => {
  const { graph } = currentCanvas(context);
  requireWires(graph, parameters.ids, "CONFLICT");
  editCurrentGraph(context, (current) => setWireArrows(current, parameters.ids, parameters.arrow));
  return { ids: parameters.ids, arrow: parameters.arrow };
});

const edgeRemove = defineOperation("删除连线", z.strictObject({ ids: idListSchema }), (context, parameters) => {
  const { graph } = currentCanvas(context);
  requireWires(graph, parameters.ids, "NOT_FOUND");
  const removed = new Set(parameters.ids);
  editCurrentGraph(context, (current) => ({ ...current, edges: current.edges.filter((wire) => !removed.has(wire.id)) }));
  return parameters.ids;
});

export const wireOperations: OperationEntry[] = [
  ["edge.connect", edgeConnect],
  ["dot.insert", dotInsert],
  ["edge.update", edgeUpdate],
  ["edge.remove", edgeRemove],
];
