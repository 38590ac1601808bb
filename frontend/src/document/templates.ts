// Template identity: when two definitions are the same definition, linking
// nodes to the project's templates, gathering the templates a set of canvases
// uses, and keeping a project's template list consistent.
import { isBuiltinFolderPath, isBuiltinId } from "../Nodes/builtinLibrary";
import { parseDefinitionFields, parseGraph } from "./parse";
import type { Graph, GraphNode, LibraryGroup, NodeDefinition, Port, Project, TaskNode, TaskNodeData, Template } from "./types";

const signatures = new WeakMap<object, string>();

const portPairs = (ports: readonly Port[]) => ports.map((port) => [port.name, port.type]);

/**
 * A text that is equal for the same definition: port ids, ids of any kind,
 * node state and false flags do not count; defaults equal their absence; an
 * inner canvas counts in full. Compared only for equality.
 */
export function definitionSignature(definition: NodeDefinition): string {
  const known = signatures.get(definition);
  if (known !== undefined) return known;
  const fields = parseDefinitionFields(definition);
  const record: Record<string, unknown> = {
    format: fields.format,
    version: fields.version,
    title: fields.title,
    kind: fields.kind,
  };
  for (const key of ["note", "commentSize", "image", "imageSize", "table", "tableSize"] as const) {
    if (fields[key] !== undefined) record[key] = fields[key];
  }
  record.color = fields.color;
  record.opacity = fields.opacity;
  record.glyph = fields.glyph;
  if (fields.inEqualsOut === true) record.inEqualsOut = true;
  if (fields.hidePortNames === true) record.hidePortNames = true;
  record.inputs = portPairs(fields.inputs);
  record.outputs = portPairs(fields.outputs);
  if (fields.originalPorts !== undefined) {
    record.originalPorts = [portPairs(fields.originalPorts.inputs), portPairs(fields.originalPorts.outputs)];
  }
  if (definition.subgraph !== undefined) record.subgraph = parseGraph(definition.subgraph);
  const signature = JSON.stringify(record);
  signatures.set(definition, signature);
  return signature;
}

function isLinkable(node: GraphNode): node is TaskNode {
  return node.type === "task" && node.data.boundary === undefined;
}

/** Maps every node list of a graph and of its packed nodes; the same graph when nothing changes. */
function mapGraph(graph: Graph, visit: (node: TaskNode) => TaskNode, copyAll: boolean): Graph {
  let nodes: GraphNode[] | undefined;
  graph.nodes.forEach((node, index) => {
    let next: GraphNode = node;
    if (node.type === "task") {
      // The node is judged as it was read, before anything inside it changes.
      const visited = node.data.boundary === undefined ? visit(node) : node;
      const inner = visited.data.subgraph;
      const subgraph = inner === undefined ? undefined : mapGraph(inner, visit, copyAll);
      next = subgraph === inner ? visited : { ...visited, data: { ...visited.data, subgraph } };
    }
    if (copyAll && next === node) next = { ...node };
    if (next !== node) {
      nodes ??= graph.nodes.slice();
      nodes[index] = next;
    }
  });
  return nodes ? { ...graph, nodes } : graph;
}

function mapProjectGraphs(project: Project, visit: (node: TaskNode) => TaskNode, copyAll: boolean, templates = project.templates): Project {
  const main = mapGraph(project, visit, copyAll) as Project;
  const canvases = project.canvases.map((canvas) => {
    const graph = mapGraph(canvas.graph, visit, copyAll);
    return graph === canvas.graph ? canvas : { ...canvas, graph };
  });
  const nextTemplates = templates.map((template) => {
    if (template.subgraph === undefined) return template;
    const subgraph = mapGraph(template.subgraph, visit, copyAll);
    return subgraph === template.subgraph ? template : { ...template, subgraph };
  });
  return { ...main, templates: nextTemplates, canvases };
}

/**
 * Links every node without `templateId` to the one template that has its
 * exact title and definition; a title and definition shared by two templates
 * links nothing. Always a new project, every node copied.
 */
export function assignTemplateIds(project: Project): Project {
  if (project.templates.length === 0) return project;
  const index = new Map<string, Map<string, string | null>>();
  for (const template of project.templates) {
    let byDefinition = index.get(template.title);
    if (!byDefinition) index.set(template.title, (byDefinition = new Map()));
    const signature = definitionSignature(template);
    byDefinition.set(signature, byDefinition.has(signature) ? null : template.id);
  }
  return mapProjectGraphs(
    project,
    (node) => {
      if (node.data.templateId !== undefined) return node;
      const byDefinition = index.get(node.data.title);
      const id = byDefinition?.get(definitionSignature(node.data));
      return id ? { ...node, data: { ...node.data, templateId: id } } : node;
    },
    true,
  );
}

/** A template rebuilt from a node's data: every definition field, with the given id. */
function templateFromData(data: TaskNodeData, id: string): Template {
  const template: Record<string, unknown> = {};
  for (const key of Object.keys(data)) {
    if (key !== "templateId" && key !== "collapsed" && key !== "boundary") template[key] = data[key as keyof TaskNodeData];
  }
  template.id = id;
  return template as unknown as Template;
}

/**
 * The templates that the given graphs use, through the subgraphs of those
 * templates too, with their library groups; a reference without a template is
 * rebuilt from its first instance.
 */
export function collectUsedTemplates(
  project: Project,
  graphs: readonly Graph[] = [project, ...project.canvases.map((canvas) => canvas.graph)],
): { templates: Template[]; libraryGroups: LibraryGroup[] } {
  const byId = new Map<string, Template>();
  for (const template of project.templates) if (!byId.has(template.id)) byId.set(template.id, template);
  const created: Template[] = [];
  const used = new Set<string>();
  const walk = (graph: Graph): void => {
    for (const node of graph.nodes) {
      if (!isLinkable(node)) continue;
      const id = node.data.templateId;
      if (id !== undefined) {
        used.add(id);
        if (!byId.has(id)) {
          const template = templateFromData(node.data, id);
          byId.set(id, template);
          created.push(template);
        }
      }
      if (node.data.subgraph !== undefined) walk(node.data.subgraph);
    }
  };
  for (const graph of graphs) walk(graph);
  for (const id of used) {
    const subgraph = byId.get(id)?.subgraph;
    if (subgraph !== undefined) walk(subgraph);
  }
  const templates = [...project.templates, ...created].filter((template) => used.has(template.id));
  const groupIds = new Set(templates.map((template) => template.groupId));
  return { templates, libraryGroups: project.libraryGroups.filter((group) => groupIds.has(group.id)) };
}

/** Removes templates; the nodes that pointed at them lose `templateId` and stay. */
export function removeTemplates(project: Project, ids: Iterable<string>): Project {
  const removed = new Set(ids);
  if (removed.size === 0) return project;
  const templates = project.templates.filter((template) => !removed.has(template.id));
  return mapProjectGraphs(
    project,
    (node) => {
      if (node.data.templateId === undefined || !removed.has(node.data.templateId)) return node;
      const { templateId: _dropped, ...data } = node.data;
      return { ...node, data };
    },
    false,
    templates,
  );
}

/** Appends the added templates and library groups whose ids the project lacks. Always a new project. */
export function mergeTemplates(project: Project, additions: { templates: readonly Template[]; libraryGroups: readonly LibraryGroup[] }): Project {
  const templateIds = new Set(project.templates.map((template) => template.id));
  const templates = [...project.templates];
  for (const template of additions.templates) {
    if (templateIds.has(template.id)) continue;
    templateIds.add(template.id);
    templates.push(template);
  }
  const groupIds = new Set(project.libraryGroups.map((group) => group.id));
  const libraryGroups = [...project.libraryGroups];
  for (const group of additions.libraryGroups) {
    if (groupIds.has(group.id)) continue;
    groupIds.add(group.id);
    libraryGroups.push(group);
  }
  return { ...project, templates, libraryGroups };
}

/**
 * Drops templates with built-in ids (unlinking their nodes) and library groups
 * of the built-in folder (their templates lose `groupId`), then rebuilds every
 * referenced template that is missing. Always a new project.
 */
export function normalizeTemplates(project: Project): Project {
  const builtinIds = project.templates.filter((template) => isBuiltinId(template.id)).map((template) => template.id);
  const builtinGroups = new Set(
    project.libraryGroups.filter((group) => isBuiltinFolderPath(group.path ?? group.title)).map((group) => group.id),
  );
  let result = removeTemplates(project, builtinIds);
  if (builtinGroups.size > 0) {
    result = {
      ...result,
      templates: result.templates.map((template) => {
        if (template.groupId === undefined || !builtinGroups.has(template.groupId)) return template;
        const { groupId: _dropped, ...rest } = template;
        return rest;
      }),
      libraryGroups: result.libraryGroups.filter((group) => !builtinGroups.has(group.id)),
    };
  }
  const graphs: Graph[] = [result, ...result.canvases.map((canvas) => canvas.graph)];
  for (const template of result.templates) if (template.subgraph !== undefined) graphs.push(template.subgraph);
  return mergeTemplates(result, collectUsedTemplates(result, graphs));
}
