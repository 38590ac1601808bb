// Turning schema issues into the one message a user sees, and naming the
// faulty node in it.
import { translate } from "../shell/i18n/language";
import { unknownNodeTypePrefix, unsupportedKindPrefix } from "./messages";
import { shownText } from "./shownText";

export type PathKey = string | number;

/** One fault found while parsing: where, whether a value lay outside a fixed choice, and its message. */
export interface SchemaIssue {
  path: PathKey[];
  notAllowed: boolean;
  message: string;
}

/** A value that breaks the schema; carries every issue in walking order. */
export class SchemaError extends Error {
  readonly issues: SchemaIssue[];
  constructor(issues: SchemaIssue[]) {
    const first = issues[0];
    super(first ? `${first.message} (${first.path.join(".") || "root"})` : "invalid document");
    this.name = "SchemaError";
    this.issues = issues;
  }
}

interface RawIssue {
  code: string;
  path: PropertyKey[];
  message: string;
}

export function toSchemaIssues(issues: readonly RawIssue[]): SchemaIssue[] {
  return issues.map((issue) => ({
    path: issue.path.filter((key): key is PathKey => typeof key !== "symbol"),
    notAllowed: issue.code === "invalid_value",
    message: issue.message,
  }));
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Follows record keys and list indexes through own members only. */
export function valueAtPath(value: unknown, keys: readonly PathKey[]): unknown {
  let current = value;
  for (const key of keys) {
    if (typeof current !== "object" || current === null) return undefined;
    if (!Object.hasOwn(current, key)) return undefined;
    current = (current as Record<PathKey, unknown>)[key];
  }
  return current;
}

function valueText(value: unknown): string {
  if (value === undefined || typeof value === "object") {
    return value === null ? "null" : "?";
  }
  return JSON.stringify(value) ?? "?";
}

/** A translated prefix, the faulty value as JSON and " · " with the node's title and id, a long value or title cut. */
export function describeNodeIssue(prefix: string, value: unknown, node: unknown): string {
  const data = valueAtPath(node, ["data"]);
  const dataTitle = valueAtPath(data, ["title"]);
  const rawTitle = dataTitle !== undefined && dataTitle !== null ? dataTitle : valueAtPath(node, ["title"]);
  const title = typeof rawTitle === "string" ? shownText(rawTitle.trim()) : "";
  const rawId = valueAtPath(node, ["id"]);
  const id = typeof rawId === "string" ? shownText(rawId) : "";
  let name = title || id;
  if (title && id && title !== id) name = `${title} (${id})`;
  const message = translate(prefix) + shownText(valueText(value));
  return name ? message + " · " + name : message;
}

/**
 * The message of the first issue that matches a rule: a refused `format` or
 * `version`, an unknown node type, an unsupported kind. None otherwise.
 */
export function schemaIssueMessage(issues: readonly SchemaIssue[], document: unknown): string | undefined {
  for (const issue of issues) {
    const path = issue.path;
    const last = path[path.length - 1];
    if (issue.notAllowed && (last === "format" || last === "version")) return issue.message;
    if (issue.message === unknownNodeTypePrefix) {
      const node = valueAtPath(document, last === "type" ? path.slice(0, -1) : path);
      return describeNodeIssue(unknownNodeTypePrefix, valueAtPath(node, ["type"]), node);
    }
    if (issue.message === unsupportedKindPrefix) {
      const owner = path[path.length - 2] === "data" ? path.slice(0, -2) : path.slice(0, -1);
      return describeNodeIssue(unsupportedKindPrefix, valueAtPath(document, path), valueAtPath(document, owner));
    }
  }
  return undefined;
}
