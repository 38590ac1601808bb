// Parsing values with the document schema. Valid documents take the quick
// reader, which builds exactly what the schema would; anything it refuses is
// parsed by the schema itself, which collects the issues.
import { quickDefinitionFields, quickGraph, quickProject, quickTemplate } from "./quickParse";
import { definitionFieldsSchema, graphSchema, projectSchema, templateSchema } from "./schema";
import { SchemaError, toSchemaIssues, type SchemaIssue } from "./issues";
import type { Graph, NodeDefinition, Project, Template } from "./types";

export type ParseResult<T> = { success: true; data: T } | { success: false; issues: SchemaIssue[] };

interface Schema {
  safeParse(value: unknown): { success: true; data: unknown } | { success: false; error: { issues: readonly { code: string; path: PropertyKey[]; message: string }[] } };
}

function parseWith<T>(schema: Schema, quick: (value: unknown) => T | undefined, value: unknown): ParseResult<T> {
  const data = quick(value);
  if (data !== undefined) return { success: true, data };
  const result = schema.safeParse(value);
  if (result.success) return { success: true, data: result.data as T };
  return { success: false, issues: toSchemaIssues(result.error.issues) };
}

function orThrow<T>(result: ParseResult<T>): T {
  if (result.success) return result.data;
  throw new SchemaError(result.issues);
}

export function parseProjectValue(value: unknown): ParseResult<Project> {
  return parseWith(projectSchema as Schema, quickProject, value);
}

export function parseTemplateValue(value: unknown): ParseResult<Template> {
  return parseWith(templateSchema as Schema, quickTemplate, value);
}

/** A copy of a graph through the schema (defaults, normalisation, no structural rules); throws `SchemaError`. */
export function parseGraph(value: unknown): Graph {
  return orThrow(parseWith(graphSchema as Schema, quickGraph, value));
}

/** A definition's own fields through the schema, without `subgraph` and any other key; throws `SchemaError`. */
export function parseDefinitionFields(value: unknown): NodeDefinition {
  return orThrow(parseWith(definitionFieldsSchema as Schema, quickDefinitionFields, value));
}
