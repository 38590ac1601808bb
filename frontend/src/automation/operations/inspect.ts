// Reading a canvas, a wire and search hits, and showing a hit.
import {
  absolutePosition,
  framesById,
  inheritedFrameState,
  nodeSize,
  nodesById,
  portTypeColors,
  portTypes,
  resolveWire,
  revealNode,
  searchProject,
  updateAtLocation,
  viewportForNode,
  type GraphNode,
  type PortType,
  type Wire,
} from "../../document";
import { z } from "../../document/zod";
import { commitProject, currentCanvas, defineOperation, findObject, requireFound, type OperationEntry } from "../context";
import { wireNotFoundPrefix } from "../protocol";
import { idSchema, searchShape } from "../vocabulary";
import { openCanvas } from "./tabs";

const searchHitMissingMessage = "找不到对应的搜索结果。";

/** A copy of a stored record with its keys in their order; a key-by-key copy stays fast on large canvases where spreading does not. */
function withStoredKeys(record: object): Record<string, unknown> {
  const copy: Record<string, unknown> = {};
  for (const key in record) if (Object.hasOwn(record, key)) copy[key] = (record as Record<string, unknown>)[key];
  return copy;
}

export const inspectOperations: OperationEntry[] = [
  [
    "graph.inspect",
    defineOperation("读取当前画布的节点、连线和图例。", z.strictObject({ nodeId: idSchema.optional() }), (context, { nodeId }) => {
      const { location, graph } = currentCanvas(context);
      const listed: GraphNode[] = nodeId === undefined ? graph.nodes : [findObject(graph, nodeId)];
      const frames = framesById(graph.nodes);
      const states = inheritedFrameState(graph.nodes);
      const nodes = listed.map((node) => {
        const state = states.get(node.id);
        const described = withStoredKeys(node);
        described.worldPosition = absolutePosition(node, frames);
        described.size = nodeSize(node);
        described.effectiveOpacity = state?.opacity ?? node.data.opacity;
        if (state?.collapsedAncestor !== undefined) described.hiddenBy = state.collapsedAncestor;
        return described;
      });
      const byId = nodesById(graph.nodes);
      const carried = new Set<PortType>();
      const wires = nodeId === undefined ? graph.edges : graph.edges.filter((wire) => wire.source === nodeId || wire.target === nodeId);
      const edges = wires.map((wire) => {
        const ends = resolveWire(byId, wire);
        if (!ends) return wire;
        if (ends.matches) carried.add(ends.output.type);
        const described = withStoredKeys(wire);
        described.outputType = ends.output.type;
        described.inputType = ends.input.type;
        described.dashed = !ends.matches;
        described.color = portTypeColors[ends.output.type];
        return described;
      });
      const legend = portTypes.filter((type) => carried.has(type)).map((type) => ({ type, color: portTypeColors[type] }));
      return {
        location,
        ...(graph.viewport !== undefined ? { viewport: graph.viewport } : {}),
        nodes,
        edges,
        legend,
      };
    }),
  ],
  [
    "edge.inspect",
    defineOperation("读取一条连线及其两端端口。", z.strictObject({ id: idSchema }), (context, { id }) => {
      const { graph } = currentCanvas(context);
      const wire: Wire = requireFound(
        graph.edges.find((item) => item.id === id),
        wireNotFoundPrefix + id,
      );
      const ends = requireFound(resolveWire(nodesById(graph.nodes), wire), "连线引用了失效端口。");
      return {
        ...wire,
        color: portTypeColors[ends.output.type],
        dashed: !ends.matches,
        output: { node: ends.source.data.title, ...ends.output },
        input: { node: ends.target.data.title, ...ends.input },
      };
    }),
  ],
  [
    "search.nodes",
    defineOperation("在整个项目中搜索节点。", z.strictObject(searchShape), (context, { scope, query }) => {
      const matches = searchProject(context.state.project, scope, query);
      return { total: matches.length, matches };
    }),
  ],
  [
    "search.focus",
    defineOperation(
      "打开第 index 个搜索结果所在的画布并显示该节点。",
      z.strictObject({ ...searchShape, index: z.int().min(1).default(1) }),
      (context, { scope, query, index }) => {
        const matches = searchProject(context.state.project, scope, query);
        const match = requireFound(matches[index - 1], searchHitMissingMessage);
        const location = openCanvas(context, match.location);
        const project = updateAtLocation(context.state.project, location, (graph) => {
          const revealed = revealNode(graph, match.node.id, scope);
          const viewport = viewportForNode(revealed, match.node.id, context.size);
          return viewport ? { ...revealed, viewport } : revealed;
        });
        commitProject(context, project, "transient");
        return { current: index, total: matches.length, match };
      },
    ),
  ],
];
