// Small pieces the canvas-edit operations share.
import type { Graph, GraphNode } from "../../document";
import { currentCanvas, findObject, requireThat, type AutomationContext } from "../context";
import { objectIdExistsPrefix } from "./messages";

/** An id that no node or group of the canvas has yet. */
export function requireUnusedObjectId(graph: Graph, id: string): string {
  requireThat(!graph.nodes.some((node) => node.id === id), objectIdExistsPrefix + id);
  return id;
}

/** The object as the open canvas holds it now (after the operation's edit). */
export function objectNow(context: AutomationContext, id: string): GraphNode {
  return findObject(currentCanvas(context).graph, id);
}

/** The ids of the selected nodes and groups, in list order. */
export function selectedObjectIds(graph: Graph): string[] {
  return graph.nodes.filter((node) => node.selected === true).map((node) => node.id);
}

/** The given keys of a parameter object, without those left out. */
export function givenKeys<T extends object, K extends keyof T>(parameters: T, keys: readonly K[]): Partial<Pick<T, K>> {
  const result: Partial<Pick<T, K>> = {};
  for (const key of keys) if (parameters[key] !== undefined) result[key] = parameters[key];
  return result;
}
