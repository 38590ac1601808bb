// Canvas locations: one address for the main canvas, each independent canvas
// and every canvas nested in packed nodes, and the operations that resolve,
// name, rename, delete and edit the canvas at an address.
import { removeNodes } from "./arrange";
import { editAtPath, type GraphEdit } from "./editPath";
import { packedNodeAt } from "./packing";
import { nodeTitle } from "./sizes";
import { translate } from "../shell/i18n/language";
import type { Graph, Project, TaskNode } from "./types";

export interface CanvasLocation {
  /** An independent canvas; absent for the main canvas. */
  canvasId?: string;
  /** Packed-node ids from that canvas inwards, outermost first. */
  path: readonly string[];
}

export const mainLocation: CanvasLocation = { path: [] };

/** The location's identity: the canvas id (empty for the main canvas) and the path, joined by "/". */
export function locationKey(location: CanvasLocation): string {
  return [location.canvasId ?? "", ...location.path].join("/");
}

/** Same canvas, and the ancestor's path is a prefix of the location's (equal paths count). */
export function isWithinLocation(location: CanvasLocation, ancestor: CanvasLocation): boolean {
  if ((location.canvasId ?? "") !== (ancestor.canvasId ?? "") || ancestor.path.length > location.path.length) return false;
  return ancestor.path.every((id, index) => location.path[index] === id);
}

/** An independent canvas's graph, or the project itself as the main canvas's graph. */
export function canvasGraph(project: Project, canvasId?: string): Graph | undefined {
  if (canvasId === undefined) return project;
  return project.canvases.find((canvas) => canvas.id === canvasId)?.graph;
}

export function packedNodeAtLocation(project: Project, location: CanvasLocation): TaskNode | undefined {
  const graph = canvasGraph(project, location.canvasId);
  return graph ? packedNodeAt(graph, location.path) : undefined;
}

/** The graph shown at the location, or nothing when a step is missing. */
export function graphAtLocation(project: Project, location: CanvasLocation): Graph | undefined {
  if (location.path.length === 0) return canvasGraph(project, location.canvasId);
  return packedNodeAtLocation(project, location)?.data.subgraph;
}

/** The canvas's title as its tab shows it; nothing when the location does not resolve. */
export function locationTitle(project: Project, location: CanvasLocation): string | undefined {
  if (location.path.length > 0) {
    const node = packedNodeAtLocation(project, location);
    if (!node) return undefined;
    return node.data.subgraph?.title || nodeTitle(node.data);
  }
  if (location.canvasId !== undefined) return project.canvases.find((canvas) => canvas.id === location.canvasId)?.title;
  return project.title || translate("主画布");
}

/**
 * Applies a graph edit at the location; enclosing packed nodes follow their
 * inner canvas. The same project when the edit returns its argument or the
 * location does not resolve.
 */
export function updateAtLocation(project: Project, location: CanvasLocation, edit: GraphEdit): Project {
  if (location.canvasId === undefined) return editAtPath(project, location.path, edit);
  const index = project.canvases.findIndex((canvas) => canvas.id === location.canvasId);
  if (index < 0) return project;
  const canvas = project.canvases[index];
  const graph = editAtPath(canvas.graph, location.path, edit);
  if (graph === canvas.graph) return project;
  const canvases = project.canvases.slice();
  canvases[index] = { ...canvas, graph };
  return { ...project, canvases };
}

/** Renames the canvas (trimmed); the same project for an empty title, the current title or a missing canvas. */
export function renameLocation(project: Project, location: CanvasLocation, title: string): Project {
  const trimmed = title.trim();
  const current = locationTitle(project, location);
  if (trimmed === "" || current === undefined || trimmed === current) return project;
  if (location.canvasId !== undefined && location.path.length === 0) {
    return { ...project, canvases: project.canvases.map((canvas) => (canvas.id === location.canvasId ? { ...canvas, title: trimmed } : canvas)) };
  }
  return updateAtLocation(project, location, () => ({ title: trimmed }));
}

/**
 * Deletes the canvas: a nested one by removing its packed node one level up,
 * an independent one from the list; the main canvas is emptied and loses its
 * title and viewport. The same project when the canvas does not exist.
 */
export function deleteLocation(project: Project, location: CanvasLocation): Project {
  if (location.path.length > 0) {
    if (!graphAtLocation(project, location)) return project;
    const packedId = location.path[location.path.length - 1];
    return updateAtLocation(project, { ...location, path: location.path.slice(0, -1) }, (graph) => removeNodes(graph, [packedId]));
  }
  if (location.canvasId !== undefined) {
    const canvases = project.canvases.filter((canvas) => canvas.id !== location.canvasId);
    return canvases.length === project.canvases.length ? project : { ...project, canvases };
  }
  const { title: _title, viewport: _viewport, ...rest } = project;
  return { ...rest, nodes: [], edges: [] };
}
