// Preset conflicts between a project and the node library: finding the
// presets whose library version differs, and replacing them (and all their
// instances) by the library's versions.
import { titleKey } from "./builtins";
import { instantiateDefinition } from "./construction";
import { fitFrames } from "./frameFit";
import { loadProject } from "./read";
import { definitionSignature } from "./templates";
import type { Graph, GraphNode, NodeDefinition, Port, Project, Template } from "./types";

/** A library definition: a node definition with its id. */
export type LibraryDefinition = NodeDefinition & { id: string };

export interface PresetConflict {
  /** The project's preset. */
  embedded: Template;
  /** The library definition of the same id, else of the same title, whose definition differs. */
  local: LibraryDefinition;
}

/** The project's presets whose library counterpart (same id, else same title) differs, in preset order. */
export function findPresetConflicts(project: Project, definitions: readonly LibraryDefinition[]): PresetConflict[] {
  const byId = new Map<string, LibraryDefinition>();
  const byTitle = new Map<string, LibraryDefinition>();
  for (const definition of definitions) {
    byId.set(definition.id, definition);
    byTitle.set(titleKey(definition.title), definition);
  }
  const conflicts: PresetConflict[] = [];
  for (const template of project.templates) {
    const local = byId.get(template.id) ?? byTitle.get(titleKey(template.title));
    if (local && definitionSignature(local) !== definitionSignature(template)) conflicts.push({ embedded: template, local });
  }
  return conflicts;
}

/** The conflicting presets' titles (the id for an empty title) joined by "、". */
export function presetConflictNames(conflicts: readonly PresetConflict[]): string {
  return conflicts.map((conflict) => conflict.embedded.title || conflict.embedded.id).join("、");
}

/** Old port ids matched to new ones: by id, then by name and type, then by name; each new port used once. */
export function matchPorts(oldPorts: readonly Port[], newPorts: readonly Port[]): Map<string, string> {
  const result = new Map<string, string>();
  const used = new Set<Port>();
  const tests: ((a: Port, b: Port) => boolean)[] = [
    (a, b) => a.id === b.id,
    (a, b) => a.name === b.name && a.type === b.type,
    (a, b) => a.name === b.name,
  ];
  for (const test of tests) {
    for (const port of oldPorts) {
      if (result.has(port.id)) continue;
      const match = newPorts.find((candidate) => !used.has(candidate) && test(port, candidate));
      if (!match) continue;
      used.add(match);
      result.set(port.id, match.id);
    }
  }
  return result;
}

interface PortMaps {
  inputs: Map<string, string>;
  outputs: Map<string, string>;
}

/** Rewrites a graph and its inner canvases; the same graph when nothing in it changes. */
function rewriteGraph(graph: Graph, replacements: ReadonlyMap<string, LibraryDefinition>, removed: { count: number }): Graph {
  const maps = new Map<string, PortMaps>();
  let nodes: GraphNode[] | undefined;
  graph.nodes.forEach((node, index) => {
    if (node.type !== "task" || node.data.boundary !== undefined) return;
    const local = node.data.templateId === undefined ? undefined : replacements.get(node.data.templateId);
    let next: GraphNode = node;
    if (local) {
      const fresh = instantiateDefinition(local, node.position);
      maps.set(node.id, {
        inputs: matchPorts(node.data.inputs, fresh.data.inputs),
        outputs: matchPorts(node.data.outputs, fresh.data.outputs),
      });
      next = { ...node, data: { ...fresh.data, collapsed: node.data.collapsed, templateId: local.id } };
    } else if (node.data.subgraph !== undefined) {
      const subgraph = rewriteGraph(node.data.subgraph, replacements, removed);
      if (subgraph !== node.data.subgraph) next = { ...node, data: { ...node.data, subgraph } };
    }
    if (next === node) return;
    nodes ??= graph.nodes.slice();
    nodes[index] = next;
  });
  if (!nodes) return graph;
  const edges = [];
  for (const wire of graph.edges) {
    const sourceMap = maps.get(wire.source)?.outputs;
    const targetMap = maps.get(wire.target)?.inputs;
    const sourceHandle = sourceMap ? sourceMap.get(wire.sourceHandle) : wire.sourceHandle;
    const targetHandle = targetMap ? targetMap.get(wire.targetHandle) : wire.targetHandle;
    if (sourceHandle === undefined || targetHandle === undefined) {
      removed.count += 1;
      continue;
    }
    edges.push(sourceHandle === wire.sourceHandle && targetHandle === wire.targetHandle ? wire : { ...wire, sourceHandle, targetHandle });
  }
  return { ...graph, nodes: fitFrames(nodes), edges };
}

/**
 * Replaces each conflicting preset and all its instances by the library
 * definition: instances keep their id, position, frame and collapsed state,
 * and their wires follow the matched ports (wires at unmatched ports are
 * dropped and counted). The result is loaded anew; throws what loading throws.
 */
export function replaceConflictingPresets(project: Project, conflicts: readonly PresetConflict[]): { project: Project; removedEdges: number } {
  const replacements = new Map<string, LibraryDefinition>();
  for (const conflict of conflicts) replacements.set(conflict.embedded.id, conflict.local);
  const removed = { count: 0 };
  const main = rewriteGraph(project, replacements, removed) as Project;
  const canvases = project.canvases.map((canvas) => {
    const graph = rewriteGraph(canvas.graph, replacements, removed);
    return graph === canvas.graph ? canvas : { ...canvas, graph };
  });
  const stored = new Map<string, Template>();
  for (const template of project.templates) {
    const local = replacements.get(template.id);
    if (local) {
      const { groupId: _group, ...definition } = local as LibraryDefinition & { groupId?: string };
      stored.set(local.id, template.groupId === undefined ? definition : { ...definition, groupId: template.groupId });
      continue;
    }
    if (stored.has(template.id)) continue;
    const subgraph = template.subgraph === undefined ? undefined : rewriteGraph(template.subgraph, replacements, removed);
    stored.set(template.id, subgraph === template.subgraph ? template : { ...template, subgraph });
  }
  const rewritten: Project = { ...main, canvases, templates: [...stored.values()] };
  const result = loadProject(rewritten, {
    requireEmbeddedTemplates: false,
    onRemovedInputEdges: (count) => {
      removed.count += count;
    },
  });
  return { project: result, removedEdges: removed.count };
}
