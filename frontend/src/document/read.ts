// Reading documents: a project from text or a parsed value, a node definition
// from a node file. Every refusal is one thrown message, from the first
// failing rule; nothing of a refused document survives.
import { validateDefinition, validateGraph, type GraphCheck } from "./graphRules";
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
import type { Project, Template } from "./types";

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

function checkProjectHeader(value: unknown): void {
  const { projectFormat } = formatTags;
  if (!isRecord(value) || value.format !== projectFormat.format || !Object.hasOwn(value, "version")) {
    throw new Error(notAProjectMessage);
  }
  if (value.version !== projectFormat.version) throw new Error(versionErrorMessage("project", value.version));
}

// The rules on a parsed project: graphs, ids, library groups, templates, canvases.
function applyProjectRules(parsed: Project, options: ProjectLoadOptions): Project {
  const check: GraphCheck = { removedInputEdges: 0 };
  if (options.requireEmbeddedTemplates !== false) {
    check.embeddedTemplates = new Set(parsed.templates.map((template) => template.id));
  }
  let project = validateGraph(parsed, false, check);
  if (!hasUniqueIds(project.templates)) throw new Error(duplicateTemplateIdsMessage);
  if (!hasUniqueIds(project.canvases) || !hasUniqueIds(project.libraryGroups)) {
    throw new Error(duplicateCanvasOrGroupIdsMessage);
  }
  const groupIds = new Set(project.libraryGroups.map((group) => group.id));
  if (project.templates.some((template) => template.groupId !== undefined && !groupIds.has(template.groupId))) {
    throw new Error(missingLibraryGroupMessage);
  }
  const templates = project.templates.map((template) => validateDefinition(template, check));
  const canvases = project.canvases.map((canvas) => {
    const graph = validateGraph(canvas.graph, false, check);
    return graph === canvas.graph ? canvas : { ...canvas, graph };
  });
  project = assignTemplateIds({ ...project, templates, canvases });
  if (check.removedInputEdges > 0) options.onRemovedInputEdges?.(check.removedInputEdges);
  return project;
}

/** Reads a node file (a template without `groupId` is a node file too); throws one message. */
export function parseNodeDefinition(value: unknown): Template {
  const parsed = parseTemplateValue(value);
  if (!parsed.success) throw new Error(schemaIssueMessage(parsed.issues, value) ?? invalidNodeFileMessage);
  return validateDefinition(parsed.data);
}
