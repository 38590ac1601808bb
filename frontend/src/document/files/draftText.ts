// The text of the draft entry, {"dirty":…,"contents":"…"}, made from pieces
// kept per node, wire and template object. Documents are immutable values, so
// the piece made for an object holds for as long as the object lives; an edit
// makes new objects only for what it changed, and only those are written
// again. A packed node's inner canvas is pieced the same way, so an edit deep
// inside it writes the changed inner nodes and the packed nodes around them.
// A node's data has a piece of its own too: a new selection or place makes a
// new node object around the same data, whose texts may be megabytes long.
//
// Every piece comes from the quick reader's parse of that one object, so its
// key order, defaults and normalisation are exactly those of
// `serializeProject`; the records around the pieces (project, canvases, inner
// canvases) are parsed with their lists left empty and written in the parsed
// key order. The pieces are kept already quoted for the `contents` string:
// quoting JSON text character by character, a whole piece at a time, gives
// the same characters as quoting the whole project text at once.
//
// A project that the quick reader refuses anywhere is written by
// `serializeProject` itself, which then fails as it always does.
import { quickGraph, quickProject, quickTemplate } from "../quickParse";
import { normalizeTemplates } from "../templates";
import type { Project } from "../types";
import { serializeProject } from "../write";

type Fields = Record<string, unknown>;

const nodePieces = new WeakMap<object, string>();
/** The pieces of node data, apart for each node type, whose parse differs. */
const dataPieces = { task: new WeakMap<object, string>(), frame: new WeakMap<object, string>() };
const wirePieces = new WeakMap<object, string>();
const templatePieces = new WeakMap<object, string>();

/** Thrown when a part of the project is not valid; the whole project is then written the plain way. */
const refused = Symbol("refused");

function refuse(): never {
  throw refused;
}

function isRecord(value: unknown): value is Fields {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function record(value: unknown): Fields {
  return isRecord(value) ? value : refuse();
}

function list(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? value : refuse();
}

/** JSON text as it stands inside the quoted `contents` string. */
function quoted(text: string): string {
  const string = JSON.stringify(text);
  return string.slice(1, string.length - 1);
}

/** The quoted JSON text of a value, as `JSON.stringify` writes it. */
function valueText(value: unknown): string {
  return quoted(JSON.stringify(value));
}

function cachedPiece(cache: WeakMap<object, string>, value: unknown, write: (fields: Fields) => string): string {
  const fields = record(value);
  let piece = cache.get(fields);
  if (piece === undefined) {
    piece = write(fields);
    cache.set(fields, piece);
  }
  return piece;
}

/**
 * Writes a parsed record in its key order; `special` writes the members whose
 * values come from pieces (and says so), every other member is written as is.
 */
function pushRecord(out: string[], parsed: Fields, special: (key: string) => boolean): void {
  out.push("{");
  let first = true;
  for (const key of Object.keys(parsed)) {
    const value = parsed[key];
    if (value === undefined) continue;
    out.push((first ? "" : ",") + valueText(key) + ":");
    first = false;
    if (!special(key)) out.push(valueText(value));
  }
  out.push("}");
}

function pushList(out: string[], elements: readonly unknown[], piece: (element: unknown) => string): void {
  out.push("[");
  for (let index = 0; index < elements.length; index += 1) {
    if (index > 0) out.push(",");
    out.push(piece(elements[index]));
  }
  out.push("]");
}

/** The graph with its node and wire lists left empty, for parsing its own members. */
function graphShell(value: unknown): Fields {
  const graph = record(value);
  list(graph.nodes);
  list(graph.edges);
  return { ...graph, nodes: [], edges: [] };
}

/** A parsed graph shell written with the node and wire pieces of `source`. */
function pushGraph(out: string[], parsed: unknown, source: Fields): void {
  pushRecord(out, record(parsed), (key) => {
    if (key === "nodes") pushList(out, source.nodes as unknown[], nodePiece);
    else if (key === "edges") pushList(out, source.edges as unknown[], wirePiece);
    else return false;
    return true;
  });
}

function writeNode(node: Fields): string {
  const data = node.data;
  const packed = node.type === "task" && isRecord(data) && data.subgraph !== undefined;
  const shell = packed ? { ...node, data: { ...data, subgraph: graphShell(data.subgraph) } } : node;
  const parsed = quickGraph({ nodes: [shell], edges: [] })?.nodes[0] as unknown as Fields | undefined;
  if (parsed === undefined) refuse();
  const out: string[] = [];
  if (!packed) {
    pushRecord(out, parsed, (key) => {
      if (key !== "data") return false;
      out.push(cachedPiece(dataPieces[parsed.type === "frame" ? "frame" : "task"], data, () => valueText(parsed.data)));
      return true;
    });
    return out.join("");
  }
  pushRecord(out, parsed, (key) => {
    if (key !== "data") return false;
    const parsedData = record(parsed.data);
    pushRecord(out, parsedData, (dataKey) => {
      if (dataKey !== "subgraph") return false;
      pushGraph(out, parsedData.subgraph, record(data.subgraph));
      return true;
    });
    return true;
  });
  return out.join("");
}

function writeWire(wire: Fields): string {
  const parsed = quickGraph({ nodes: [], edges: [wire] })?.edges[0];
  return parsed === undefined ? refuse() : valueText(parsed);
}

function writeTemplate(template: Fields): string {
  const parsed = quickTemplate(template);
  return parsed === undefined ? refuse() : valueText(parsed);
}

const nodePiece = (node: unknown) => cachedPiece(nodePieces, node, writeNode);
const wirePiece = (wire: unknown) => cachedPiece(wirePieces, wire, writeWire);
const templatePiece = (template: unknown) => cachedPiece(templatePieces, template, writeTemplate);

function pushProject(out: string[], project: Project): void {
  const normalized = normalizeTemplates(project) as unknown as Fields;
  const templates = list(normalized.templates);
  const canvases = normalized.canvases === undefined ? undefined : list(normalized.canvases);
  const shell = {
    ...graphShell(normalized),
    templates: [],
    canvases: canvases?.map((canvas) => ({ ...record(canvas), graph: graphShell(record(canvas).graph) })),
  };
  const parsed = quickProject(shell) as unknown as Fields | undefined;
  if (parsed === undefined) refuse();
  pushRecord(out, parsed, (key) => {
    if (key === "nodes") pushList(out, normalized.nodes as unknown[], nodePiece);
    else if (key === "edges") pushList(out, normalized.edges as unknown[], wirePiece);
    else if (key === "templates") pushList(out, templates, templatePiece);
    else if (key === "canvases" && canvases !== undefined) {
      const parsedCanvases = list(parsed.canvases);
      out.push("[");
      parsedCanvases.forEach((parsedCanvas, index) => {
        if (index > 0) out.push(",");
        const canvas = record(parsedCanvas);
        pushRecord(out, canvas, (canvasKey) => {
          if (canvasKey !== "graph") return false;
          pushGraph(out, canvas.graph, record(record(canvases[index]).graph));
          return true;
        });
      });
      out.push("]");
    } else return false;
    return true;
  });
}

const openings = { true: '{"dirty":true,"contents":"', false: '{"dirty":false,"contents":"' } as const;
const closing = '"}';

/**
 * The draft entry's text as a list of fragments whose concatenation is
 * exactly `JSON.stringify({ dirty, contents: serializeProject(project) })`.
 * Two lists that are equal fragment by fragment have equal texts, so a
 * caller can tell an unchanged draft without joining it. Throws what
 * `serializeProject` throws for a project that cannot be written.
 */
export function workspaceDraftFragments(project: Project, dirty: boolean): string[] {
  const out: string[] = [openings[dirty ? "true" : "false"]];
  try {
    pushProject(out, project);
  } catch {
    return [out[0], quoted(serializeProject(project)), closing];
  }
  out.push(closing);
  return out;
}

/** The draft entry's text: {dirty, contents} with the compact project text. */
export function workspaceDraftText(project: Project, dirty: boolean): string {
  return workspaceDraftFragments(project, dirty).join("");
}
