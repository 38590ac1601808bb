// Library paths ("/"-separated, relative to the library's root) and the rules
// every node file of a library meets: valid names, ids and titles unique
// within the library.
import { duplicateTitleMessage, isRecord, isTitleTaken, parseNodeDefinition } from "../document";
import { isBuiltinId } from "../Nodes/builtinLibrary";
import { changedDefinitionMessage, duplicateIdMessage, invalidLibraryPathMessage, invalidNodeJsonMessage } from "./messages";

/** The last part of a path. */
export function baseName(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** The folder of a path; the empty text at the top level. */
export function parentPath(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash < 0 ? "" : path.slice(0, slash);
}

export function joinPath(folder: string, name: string): string {
  return folder === "" ? name : `${folder}/${name}`;
}

// Empty parts, a leading ".", a trailing "." or blank, the eight reserved characters and control characters.
const invalidPart = /^$|^\.|[. ]$|[\\:*?"<>|\u0000-\u001f]/;

/** The parts of a library path; throws when a part is not a valid name. */
export function splitLibraryPath(path: unknown): string[] {
  if (typeof path !== "string") throw new Error(invalidLibraryPathMessage);
  const parts = path.split("/");
  for (const part of parts) if (invalidPart.test(part)) throw new Error(invalidLibraryPathMessage);
  return parts;
}

/** True for a path that is a valid library path. */
export function isLibraryPath(path: unknown): boolean {
  try {
    splitLibraryPath(path);
    return true;
  } catch {
    return false;
  }
}

/** Every folder path from the first part down to the path itself. */
export function ancestorPaths(path: string): string[] {
  const parts = path.split("/");
  return parts.map((_, index) => parts.slice(0, index + 1).join("/"));
}

export function isBuiltinDefinition(definition: { id?: unknown }): boolean {
  return typeof definition.id === "string" && isBuiltinId(definition.id);
}

/** The JSON value of a node file's text, leading white space (byte-order marks too) ignored. */
export function parseNodeText(text: unknown): unknown {
  if (typeof text !== "string") throw new Error(invalidNodeJsonMessage);
  try {
    return JSON.parse(text.trimStart());
  } catch {
    throw new Error(invalidNodeJsonMessage);
  }
}

export interface DefinitionIdentity {
  id: string;
  title: string;
}

/** The id and title of a parsed node file, when both are texts. */
export function definitionIdentity(value: unknown): DefinitionIdentity | undefined {
  if (!isRecord(value) || typeof value.id !== "string" || typeof value.title !== "string") return undefined;
  return { id: value.id, title: value.title };
}

/** The identities of the texts that parse and carry a text id and title; the others are passed over. */
export function collectIdentities(texts: Iterable<string>): DefinitionIdentity[] {
  const identities: DefinitionIdentity[] = [];
  for (const text of texts) {
    let value: unknown;
    try {
      value = parseNodeText(text);
    } catch {
      continue;
    }
    const identity = definitionIdentity(value);
    if (identity) identities.push(identity);
  }
  return identities;
}

/** Throws unless the definition's id and title are free among the other texts and its title is not reserved. */
export function checkDefinitionUnique(contents: unknown, others: Iterable<string>): void {
  const definition = parseNodeDefinition(parseNodeText(contents));
  const identities = collectIdentities(others);
  if (identities.some((identity) => identity.id === definition.id)) throw new Error(duplicateIdMessage);
  if (isTitleTaken(definition.title, identities)) throw new Error(duplicateTitleMessage);
}

/** Throws unless the current text exists and defines the same id as the new one. */
export function checkSameDefinition(contents: unknown, current: string | undefined): void {
  if (current === undefined) throw new Error(changedDefinitionMessage);
  const next = parseNodeDefinition(parseNodeText(contents));
  const before = parseNodeDefinition(parseNodeText(current));
  if (next.id !== before.id) throw new Error(changedDefinitionMessage);
}
