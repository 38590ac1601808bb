// The sample project a browser start without a draft shows: five built-in
// nodes, two of them in a frame, joined by five wires.
import { translate } from "../shell/i18n/language";
import { builtinDefinitions, localizeBuiltin } from "./builtins";
import { createFrame, createTaskNode, createWire } from "./construction";
import { fitFrames } from "./frameFit";
import type { GraphNode, Point, Project, TaskNode } from "./types";
import { newProject } from "./write";

const frameId = "group-transform";

const placements: { id: string; position: Point; inFrame?: boolean; selected?: boolean }[] = [
  { id: "source", position: { x: 12, y: 121 } },
  { id: "parameters", position: { x: 12, y: 310 } },
  { id: "filter", position: { x: 24, y: 46 }, inFrame: true, selected: true },
  { id: "merge", position: { x: 24, y: 257 }, inFrame: true },
  { id: "output", position: { x: 694, y: 205 } },
];

const wires: [string, string, string, string, string][] = [
  ["source-filter", "source", "rows", "filter", "rows"],
  ["parameters-filter", "parameters", "limit", "filter", "limit"],
  ["parameters-merge", "parameters", "settings", "merge", "settings"],
  ["filter-output", "filter", "result", "output", "result"],
  ["merge-output", "merge", "result", "output", "note"],
];

export function createSampleProject(): Project {
  const byId = new Map(builtinDefinitions.map((definition) => [definition.id, definition]));
  const frame = { ...createFrame({ x: 328, y: 56 }, frameId) };
  frame.data = { ...frame.data, title: translate("数据转换") };
  const tasks = placements.map(({ id, position, inFrame, selected }): TaskNode => {
    const node = createTaskNode(id, localizeBuiltin(byId.get(id)!), { ...position });
    if (inFrame) node.parentId = frameId;
    if (selected) node.selected = true;
    return node;
  });
  const nodes = fitFrames<GraphNode>([frame, ...tasks]);
  return {
    ...newProject(),
    name: translate("数据处理示例"),
    nodes,
    edges: wires.map(([id, source, sourceHandle, target, targetHandle]) => createWire(id, source, sourceHandle, target, targetHandle)),
  };
}
