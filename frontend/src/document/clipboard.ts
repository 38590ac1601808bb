// The editor's own clipboard: copy and cut of the selected nodes of one
// canvas, and paste into any canvas, also of another project. The payload is
// self-contained: a graph fragment plus the presets it uses.
import { removeNodes } from "./arrange";
import { fitFrames } from "./frameFit";
import { orderNodes } from "./graphRules";
import { newId } from "./ids";
import { graphAtLocation, locationKey, updateAtLocation, type CanvasLocation } from "./locations";
import { selectedWithMembers } from "./membership";
import { parseGraph } from "./parse";
import { absolutePosition, addPoints, deselected, framesById } from "./positions";
import { collectUsedTemplates, definitionSignature, mergeTemplates } from "./templates";
import type { Graph, GraphNode, LibraryGroup, Point, Project, Template, Wire } from "./types";
import { fragmentBounds } from "./viewFit";

export interface ClipboardPayload {
  /** The copied nodes and the wires among them; validated copies without run-time fields. */
  fragment: Graph;
  /** The presets the fragment uses, with their library groups. */
  templates: { templates: Template[]; libraryGroups: LibraryGroup[] };
  source: CanvasLocation;
  /** After a cut: the ids of the copied nodes; absent after a copy. */
  cutIds?: ReadonlySet<string>;
  /** The number of pastes of this payload so far. */
  pasteCount: number;
}

/** The distance between repeated pastes, in canvas units. */
export const pasteStep = 28;

/** Where a paste lands when no canvas is visible. */
const fallbackPlacement: Point = { x: 30, y: 80 };

/** The selected nodes with the members of selected frames, never Input or Output nodes. */
export function clipboardSelection(graph: Graph): Set<string> {
  return selectedWithMembers(graph.nodes);
}

/**
 * The listed nodes and the wires among them; a node whose frame is not
 * taken stands at the top level at its absolute position. Frames refit.
 */
export function extractFragment(graph: Graph, ids: ReadonlySet<string>): Graph {
  const byId = framesById(graph.nodes);
  const nodes: GraphNode[] = [];
  for (const node of graph.nodes) {
    if (!ids.has(node.id)) continue;
    if (node.parentId === undefined || ids.has(node.parentId)) {
      nodes.push(node);
      continue;
    }
    const { parentId: _old, ...rest } = node;
    nodes.push({ ...rest, position: absolutePosition(node, byId) } as GraphNode);
  }
  const edges = graph.edges.filter((wire) => ids.has(wire.source) && ids.has(wire.target));
  return { nodes: fitFrames(nodes), edges };
}

/** A payload of the selection of the shown graph; nothing when nothing is selected. */
export function createClipboard(project: Project, graph: Graph, location: CanvasLocation, cut: boolean): ClipboardPayload | undefined {
  const ids = clipboardSelection(graph);
  if (ids.size === 0) return undefined;
  const fragment = parseGraph(extractFragment(graph, ids));
  const payload: ClipboardPayload = { fragment, templates: collectUsedTemplates(project, [fragment]), source: location, pasteCount: 0 };
  if (cut) payload.cutIds = ids;
  return payload;
}

/** Whether a cut would be pasted into the inner canvas of one of its own packed nodes, or deeper. */
export function isCutIntoItself(payload: ClipboardPayload, target: CanvasLocation): boolean {
  const cutIds = payload.cutIds;
  const source = payload.source;
  if (!cutIds || (source.canvasId ?? "") !== (target.canvasId ?? "")) return false;
  if (target.path.length <= source.path.length) return false;
  if (!source.path.every((id, index) => target.path[index] === id)) return false;
  return cutIds.has(target.path[source.path.length]);
}

/** The fragment whose box decides the placement: for a cut still at its source, taken anew; else the stored one. */
export function liveClipboardFragment(project: Project, payload: ClipboardPayload): Graph {
  if (payload.cutIds) {
    const graph = graphAtLocation(project, payload.source);
    if (graph) {
      const fragment = extractFragment(graph, payload.cutIds);
      if (fragment.nodes.length > 0) return fragment;
    }
  }
  return payload.fragment;
}

/**
 * Adds a copy of the fragment with new node and wire ids (port ids stay),
 * its top-level nodes displaced; the copy is selected and everything else
 * deselected.
 */
export function insertFragment<G extends Graph>(graph: G, fragment: Graph, displacement: Point): G {
  const ids = new Map<string, string>();
  for (const node of fragment.nodes) ids.set(node.id, newId(node.type === "frame" ? "group" : "node"));
  const added = fragment.nodes.map((node): GraphNode => {
    const parentId = node.parentId === undefined ? undefined : ids.get(node.parentId);
    const { parentId: _old, ...rest } = node;
    const copy = { ...rest, id: ids.get(node.id)!, selected: true } as GraphNode;
    if (parentId !== undefined) copy.parentId = parentId;
    else copy.position = addPoints(node.position, displacement);
    return copy;
  });
  const wires = fragment.edges.map(
    (wire): Wire => ({ ...wire, id: newId("link"), source: ids.get(wire.source)!, target: ids.get(wire.target)!, selected: false }),
  );
  return {
    ...graph,
    nodes: orderNodes(graph.nodes.map((node) => deselected(node)).concat(added)),
    edges: graph.edges.map((wire) => deselected(wire)).concat(wires),
  };
}

/** Moves the listed nodes whose frame is not listed by the displacement and selects exactly them; frames refit. */
export function moveCutNodes<G extends Graph>(graph: G, ids: ReadonlySet<string>, displacement: Point): G {
  const nodes = graph.nodes.map((node): GraphNode => {
    if (!ids.has(node.id)) return deselected(node);
    const position = node.parentId !== undefined && ids.has(node.parentId) ? node.position : addPoints(node.position, displacement);
    return { ...node, position, selected: true };
  });
  return { ...graph, nodes: fitFrames(nodes), edges: graph.edges.map((wire) => deselected(wire)) };
}

/** Task nodes of the graph and every inner canvas that use a remapped preset take its new id. */
function remapGraph(graph: Graph, ids: ReadonlyMap<string, string>): Graph {
  let nodes: GraphNode[] | undefined;
  graph.nodes.forEach((node, index) => {
    if (node.type !== "task") return;
    let data = node.data;
    const renamed = data.templateId === undefined ? undefined : ids.get(data.templateId);
    if (renamed !== undefined) data = { ...data, templateId: renamed };
    if (data.subgraph !== undefined) {
      const subgraph = remapGraph(data.subgraph, ids);
      if (subgraph !== data.subgraph) data = { ...data, subgraph };
    }
    if (data === node.data) return;
    nodes ??= graph.nodes.slice();
    nodes[index] = { ...node, data };
  });
  return nodes ? { ...graph, nodes } : graph;
}

/**
 * Pastes the payload at the target location. A live cut moves its nodes (on
 * its own canvas) or takes them from the source to the target with new ids;
 * anything else inserts a copy of the stored fragment after merging its
 * presets, a preset whose id the project uses for another definition getting
 * a new id. The same project for a missing target or a cut into itself.
 */
export function applyPaste(project: Project, target: CanvasLocation, payload: ClipboardPayload, displacement: Point): Project {
  if (!graphAtLocation(project, target) || isCutIntoItself(payload, target)) return project;
  const cutIds = payload.cutIds;
  const sourceGraph = cutIds ? graphAtLocation(project, payload.source) : undefined;
  if (cutIds && sourceGraph && sourceGraph.nodes.some((node) => cutIds.has(node.id))) {
    if (locationKey(target) === locationKey(payload.source)) {
      return updateAtLocation(project, target, (graph) => moveCutNodes(graph, cutIds, displacement));
    }
    const fragment = parseGraph(extractFragment(sourceGraph, cutIds));
    const removed = updateAtLocation(project, payload.source, (graph) => removeNodes(graph, cutIds));
    return updateAtLocation(removed, target, (graph) => insertFragment(graph, fragment, displacement));
  }
  const existing = new Map<string, Template>();
  for (const template of project.templates) existing.set(template.id, template);
  const renamed = new Map<string, string>();
  for (const template of payload.templates.templates) {
    const own = existing.get(template.id);
    if (own && definitionSignature(own) !== definitionSignature(template)) renamed.set(template.id, newId("template"));
  }
  let fragment = payload.fragment;
  let templates = payload.templates.templates;
  if (renamed.size > 0) {
    fragment = remapGraph(fragment, renamed);
    templates = templates.map((template) => {
      const id = renamed.get(template.id) ?? template.id;
      const subgraph = template.subgraph === undefined ? undefined : remapGraph(template.subgraph, renamed);
      if (id === template.id && subgraph === template.subgraph) return template;
      return subgraph === undefined ? { ...template, id } : { ...template, id, subgraph };
    });
  }
  const merged = mergeTemplates(project, { templates, libraryGroups: payload.templates.libraryGroups });
  return updateAtLocation(merged, target, (graph) => insertFragment(graph, fragment, displacement));
}

/**
 * How far a paste at the target is displaced: on the source canvas from the
 * fragment's own place, elsewhere from the place that centres it in the
 * visible canvas (its centre in canvas units; (30, 80) as the top-left
 * without one), plus 28 for each earlier paste (and one more on the source
 * canvas).
 */
export function pasteDisplacement(project: Project, target: CanvasLocation, payload: ClipboardPayload, visibleCenter?: Point): Point {
  const box = fragmentBounds(liveClipboardFragment(project, payload));
  const same = locationKey(target) === locationKey(payload.source);
  const placement = same
    ? { x: box.x, y: box.y }
    : visibleCenter
      ? { x: Math.round(visibleCenter.x - box.width / 2), y: Math.round(visibleCenter.y - box.height / 2) }
      : fallbackPlacement;
  const step = pasteStep * (same ? payload.pasteCount + 1 : payload.pasteCount);
  return { x: placement.x - box.x + step, y: placement.y - box.y + step };
}
