// Writing documents: project files, drafts and node files. The key order of
// the text comes from the schema parse, never from the order in memory.
import { translate } from "../shell/i18n/language";
import { formatTags } from "./formatTags";
import { SchemaError } from "./issues";
import { parseProjectValue } from "./parse";
import { parseNodeDefinition } from "./read";
import { normalizeTemplates } from "./templates";
import type { LibraryGroup, Project, Template } from "./types";

/**
 * The project as it is written: templates normalised, then parsed by the
 * schema (defaults, normalisation, unlisted keys dropped, saved key order).
 * Throws `SchemaError` when the project breaks the schema.
 */
export function projectForWriting(project: Project): Project {
  const normalized = normalizeTemplates(project);
  const parsed = parseProjectValue(normalized);
  if (!parsed.success) throw new ProjectSchemaError(parsed.issues, normalized);
  return parsed.data;
}

/** A project that breaks the schema on writing; `document` is the value that was parsed. */
export class ProjectSchemaError extends SchemaError {
  readonly document: unknown;
  constructor(issues: SchemaError["issues"], document: unknown) {
    super(issues);
    this.document = document;
  }
}

/** The project as JSON text: 2-blank indentation when pretty (a project file), else compact (the draft); no final newline. */
export function serializeProject(project: Project, pretty = false): string {
  const value = projectForWriting(project);
  return pretty ? JSON.stringify(value, null, 2) : JSON.stringify(value);
}

/** A node file's text: the checked definition without `groupId`, 2-blank indentation and one final line feed. */
export function serializeNodeFile(value: unknown): string {
  const definition: Template = parseNodeDefinition(value);
  const { groupId: _group, ...file } = definition;
  return JSON.stringify(file, null, 2) + "\n";
}

/** An empty project named "未命名项目" in the current language. */
export function newProject(templates: Template[] = [], libraryGroups: LibraryGroup[] = [], customColors: string[] = []): Project {
  return {
    nodes: [],
    edges: [],
    format: formatTags.projectFormat.format,
    version: formatTags.projectFormat.version,
    name: translate("未命名项目"),
    templates,
    libraryGroups,
    customColors,
    canvases: [],
  };
}
