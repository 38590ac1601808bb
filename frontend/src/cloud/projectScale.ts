// The size of a project as telemetry records it on every open and save.
import type { Graph, Project } from "../document";
import { telemetry } from "../telemetry/telemetry";

/** Nodes and wires of every canvas and of every packed node's inside at any depth, walked with a stack. */
export function countProjectScale(project: Project): { nodes: number; edges: number; canvases: number } {
  let nodes = 0;
  let edges = 0;
  const stack: Graph[] = [project, ...project.canvases.map((canvas) => canvas.graph)];
  for (let graph = stack.pop(); graph !== undefined; graph = stack.pop()) {
    nodes += graph.nodes.length;
    edges += graph.edges.length;
    for (const node of graph.nodes) if (node.type === "task" && node.data.subgraph) stack.push(node.data.subgraph);
  }
  return { nodes, edges, canvases: project.canvases.length + 1 };
}

/** 2 to the power of ceil(log2(max(1, bytes / 1024))). */
export function sizeBucketKib(bytes: number): number {
  return 2 ** Math.ceil(Math.log2(Math.max(1, bytes / 1024)));
}

export function reportProjectScale(project: Project, sizeBytes?: number): void {
  const attributes: Record<string, unknown> = { metric: "project.scale", ...countProjectScale(project), templates: project.templates.length };
  if (sizeBytes !== undefined) attributes.size_bucket_kib = sizeBucketKib(sizeBytes);
  attributes.sample_rate = 1;
  telemetry.record("performance", attributes);
}
