// Reading documents: a project from text or a parsed value, a node definition
// from a node file. Every refusal is one thrown message, from the first
// failing rule; nothing of a refused document survives.
import { graphValidation, validateDefinition, validateGraph, type GraphCheck } from "./graphRules";
import { isRecord, schemaIssueMessage } from "./issues";
import {
  duplicateCanvasOrGroupIdsMessage,
  duplicateTemplateIdsMessage,
  invalidNodeFileMessage,
  invalidProjectMessage,
  missingLibraryGroupMessage,
  notAProjectMessage,
  versionErrorMessage,
} from "./messages";
import { formatTags } from "./formatTags";
import { hasUniqueIds } from "./graphRules";
import { readProjectJson } from "./jsonLimits";
import { parseProjectValue, parseTemplateValue } from "./parse";
import { assignTemplateIds } from "./templates";
import type { Canvas, Graph, Project, Template } from "./types";

export interface ProjectLoadOptions {
  /** Every `templateId` must name a template of the project (default true). */
  requireEmbeddedTemplates?: boolean;
  /** Called once after a successful load with the number of surplus wires into one input that were dropped. */
  onRemovedInputEdges?: (count: number) => void;
}

/**
 * Reads a project from its text by the host's rules for project files
 * (`readProjectJson`: leading byte-order marks, then one JSON value within the
 * file limits), then `loadProject`.
 */
export function parseProjectText(text: string, options: ProjectLoadOptions = {}): Project {
  // The parsed value is handed on without a name here, so that nothing keeps
  // it alive once the reader has built the project from it.
  return loadProject(readProjectJson(text), options);
}

/**
 * Checks and normalises a parsed project: header, version, schema, the main
 * canvas, template, canvas and group ids, templates, canvases; then links
 * nodes to templates. Templates are not normalised here.
 */
export function loadProject(value: unknown, options: ProjectLoadOptions = {}): Project {
  checkProjectHeader(value);
  const parsed = parseProjectValue(value);
  if (!parsed.success) throw new Error(schemaIssueMessage(parsed.issues, value) ?? invalidProjectMessage);
  // The input is not needed any more; a large document should not stay reachable from here.
  value = undefined;
  return applyProjectRules(parsed.data, options);
}

/**
 * `loadProject` of a project that the project parser (`parseProjectValue`)
 * built itself: the parser gives its own output back unchanged, so the header
 * and the rules after parsing run on it without parsing it a second time.
 */
export function loadParsedProject(parsed: Project, options: ProjectLoadOptions = {}): Project {
  checkProjectHeader(parsed);
  return applyProjectRules(parsed, options);
}

/**
 * `loadParsedProject` in steps, with `pause` awaited after each: the nodes
 * of the main canvas and of every other canvas a few hundred at a time, in
 * the same order, so it gives the same project or the same first message.
 */
export async function loadParsedProjectInSteps(parsed: Project, pause: () => Promise<void>, options: ProjectLoadOptions = {}): Promise<Project> {
  checkProjectHeader(parsed);
  const check = projectCheck(parsed, options);
  const inSteps = async <G extends Graph>(graph: G): Promise<G> => {
    const steps = graphValidation(graph, false, check);
    for (let start = 0; start < graph.nodes.length; start += nodesPerStep) {
      steps.nodes(start, Math.min(graph.nodes.length, start + nodesPerStep));
      await pause();
    }
    return steps.finish();
  };
  const project = await inSteps(parsed);
  checkProjectIds(project);
  const templates = project.templates.map((template) => validateDefinition(template, check));
  const canvases: Canvas[] = [];
  for (const canvas of project.canvases) canvases.push(withGraph(canvas, await inSteps(canvas.graph)));
  return finishProject({ ...project, templates, canvases }, check, options);
}

const nodesPerStep = 256;

function checkProjectHeader(value: unknown): void {
  const { projectFormat } = formatTags;
  if (!isRecord(value) || value.format !== projectFormat.format || !Object.hasOwn(value, "version")) {
    throw new Error(notAProjectMessage);
  }
  if (value.version !== projectFormat.version) throw new Error(versionErrorMessage("project", value.version));
}

// The rules on a parsed project: graphs, ids, library groups, templates, canvases.
function applyProjectRules(parsed: Project, options: ProjectLoadOptions): Project {
  const check = projectCheck(parsed, options);
  const project = validateGraph(parsed, false, check);
  checkProjectIds(project);
  const templates = project.templates.map((template) => validateDefinition(template, check));
  const canvases = project.canvases.map((canvas) => withGraph(canvas, validateGraph(canvas.graph, false, check)));
  return finishProject({ ...project, templates, canvases }, check, options);
}

function projectCheck(parsed: Project, options: ProjectLoadOptions): GraphCheck {
  const check: GraphCheck = { removedInputEdges: 0 };
  if (options.requireEmbeddedTemplates !== false) {
    check.embeddedTemplates = new Set(parsed.templates.map((template) => template.id));
  }
  return check;
}

// Template, canvas and group ids, and the groups that templates name.
function checkProjectIds(project: Project): void {
  if (!hasUniqueIds(project.templates)) throw new Error(duplicateTemplateIdsMessage);
  if (!hasUniqueIds(project.canvases) || !hasUniqueIds(project.libraryGroups)) {
    throw new Error(duplicateCanvasOrGroupIdsMessage);
  }
  const groupIds = new Set(project.libraryGroups.map((group) => group.id));
  if (project.templates.some((template) => template.groupId !== undefined && !groupIds.has(template.groupId))) {
    throw new Error(missingLibraryGroupMessage);
  }
}

function withGraph(canvas: Canvas, graph: Graph): Canvas {
  return graph === canvas.graph ? canvas : { ...canvas, graph };
}

function finishProject(checked: Project, check: GraphCheck, options: ProjectLoadOptions): Project {
  const project = assignTemplateIds(checked);
  if (check.removedInputEdges > 0) options.onRemovedInputEdges?.(check.removedInputEdges);
  return project;
}

/** Reads a node file (a template without `groupId` is a node file too); throws one message. */
export function parseNodeDefinition(value: unknown): Template {
  const parsed = parseTemplateValue(value);
  if (!parsed.success) throw new Error(schemaIssueMessage(parsed.issues, value) ?? invalidNodeFileMessage);
  return validateDefinition(parsed.data);
}
