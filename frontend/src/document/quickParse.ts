// The quick reader: a direct parser for documents that are valid. It accepts
// exactly what the schema accepts and builds the very value the schema would
// build (same defaults, normalisation and key order), only without the
// schema's bookkeeping. At the first fault it gives up (undefined), and the
// schema itself parses the value to collect the issues. A value whose key is
// present but undefined (only possible in memory) reads as absent here.
import { acceptedMimeTypes, isBase64, isImagePath, type ImageReference } from "../media/imageReference";
import { arrowStyles, defaultArrowStyle, glyphs, maxZoom, minZoom, portTypes, tableLimit } from "./constants";
import { formatTags } from "./formatTags";
import { normalizeCustomColors, normalizeDefinition, normalizeGraph } from "./normalize";
import { colorPattern, idPattern } from "./patterns";
import type {
  Canvas,
  FrameNode,
  Graph,
  GraphNode,
  LibraryGroup,
  NodeDefinition,
  Point,
  Port,
  PortLists,
  PortType,
  Project,
  Size,
  TableModel,
  TaskNode,
  Template,
  Viewport,
  Wire,
} from "./types";

type Fields = Record<string, unknown>;

const { projectFormat, nodeFormat } = formatTags;
const nodeKinds: ReadonlySet<unknown> = new Set(Object.keys(nodeFormat.kinds));
const portTypeSet: ReadonlySet<unknown> = new Set(portTypes);
const glyphSet: ReadonlySet<unknown> = new Set(glyphs);
const arrowSet: ReadonlySet<unknown> = new Set(arrowStyles);
const mimeSet: ReadonlySet<unknown> = new Set(acceptedMimeTypes);
const tableKeys: ReadonlySet<string> = new Set(["showTitle", "rows", "columns", "rowHeights", "columnWidths", "cells"]);
const linkKeys: ReadonlySet<string> = new Set(["mode", "path"]);
const embeddedKeys: ReadonlySet<string> = new Set(["mode", "name", "mimeType", "data", "path"]);

/** Thrown (and caught at the entry points) when the value is not valid. */
const refused = Symbol("refused");

function refuse(): never {
  throw refused;
}

function attempt<T>(read: () => T): T | undefined {
  try {
    return read();
  } catch (error) {
    if (error === refused) return undefined;
    throw error;
  }
}

function record(value: unknown): Fields {
  if (typeof value !== "object" || value === null || Array.isArray(value)) refuse();
  return value as Fields;
}

function text(value: unknown): string {
  if (typeof value !== "string") refuse();
  return value;
}

function number(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) refuse();
  return value;
}

function atLeast(value: unknown, min: number): number {
  const result = number(value);
  if (result < min) refuse();
  return result;
}

function boolean(value: unknown): boolean {
  if (typeof value !== "boolean") refuse();
  return value;
}

function id(value: unknown): string {
  const result = text(value);
  if (!idPattern.test(result)) refuse();
  return result;
}

function color(value: unknown): string {
  const result = text(value);
  if (!colorPattern.test(result)) refuse();
  return result;
}

function title(value: unknown): string {
  const result = text(value).trim();
  if (result.length < 1) refuse();
  return result;
}

function opacity(value: unknown): number {
  if (value === undefined) return 1;
  const result = number(value);
  if (result < 0 || result > 1) refuse();
  return result;
}

function tableCount(value: unknown): number {
  const result = number(value);
  if (!Number.isSafeInteger(result) || result < 1 || result > tableLimit) refuse();
  return result;
}

function oneOf<T>(value: unknown, choices: ReadonlySet<unknown>): T {
  if (!choices.has(value)) refuse();
  return value as T;
}

function list<T>(value: unknown, read: (element: unknown) => T, max = Infinity): T[] {
  if (!Array.isArray(value)) refuse();
  const length = value.length;
  if (length > max) refuse();
  const result = new Array<T>(length);
  for (let index = 0; index < length; index += 1) result[index] = read(value[index]);
  return result;
}

function closed(fields: Fields, keys: ReadonlySet<string>): void {
  for (const key in fields) if (!keys.has(key)) refuse();
}

function point(value: unknown): Point {
  const fields = record(value);
  return { x: number(fields.x), y: number(fields.y) };
}

function viewport(value: unknown): Viewport {
  const fields = record(value);
  const zoom = number(fields.zoom);
  if (zoom < minZoom || zoom > maxZoom) refuse();
  return { x: number(fields.x), y: number(fields.y), zoom };
}

function size(value: unknown, width: number, height: number): Size {
  const fields = record(value);
  return { width: atLeast(fields.width, width), height: atLeast(fields.height, height) };
}

function port(value: unknown): Port {
  const fields = record(value);
  const type = fields.type === "dictory" ? "dictionary" : oneOf<PortType>(fields.type, portTypeSet);
  return { id: id(fields.id), name: text(fields.name), type };
}

function portLists(value: unknown): PortLists {
  const fields = record(value);
  return { inputs: list(fields.inputs, port), outputs: list(fields.outputs, port) };
}

const rowHeight = (value: unknown) => atLeast(value, 22);
const columnWidth = (value: unknown) => atLeast(value, 72);
const cellRow = (value: unknown) => list(value, text, tableLimit);

function table(value: unknown): TableModel {
  const fields = record(value);
  closed(fields, tableKeys);
  return {
    showTitle: boolean(fields.showTitle),
    rows: tableCount(fields.rows),
    columns: tableCount(fields.columns),
    rowHeights: list(fields.rowHeights, rowHeight, tableLimit),
    columnWidths: list(fields.columnWidths, columnWidth, tableLimit),
    cells: list(fields.cells, cellRow, tableLimit),
  };
}

function imagePath(value: unknown): string {
  const path = text(value).trim();
  if (path.length < 1 || !isImagePath(path)) refuse();
  return path;
}

function image(value: unknown): ImageReference {
  const fields = record(value);
  if (fields.mode === "link") {
    closed(fields, linkKeys);
    return { mode: "link", path: imagePath(fields.path) };
  }
  if (fields.mode !== "embedded") refuse();
  closed(fields, embeddedKeys);
  const data = text(fields.data);
  if (!isBase64(data)) refuse();
  const result: ImageReference = { mode: "embedded", name: text(fields.name), mimeType: oneOf(fields.mimeType, mimeSet), data };
  if (fields.path !== undefined) result.path = imagePath(fields.path);
  return result;
}

/** Definition keys 1 to 18, in saved order, onto `out`. */
function definitionFields(fields: Fields, out: Fields): void {
  if (fields.format === undefined) out.format = nodeFormat.format;
  else if (fields.format === nodeFormat.format) out.format = fields.format;
  else refuse();
  if (fields.version === undefined) out.version = nodeFormat.legacyVersion;
  else if (fields.version === nodeFormat.version) out.version = fields.version;
  else refuse();
  out.title = text(fields.title);
  out.kind = fields.kind === undefined ? "io" : oneOf(fields.kind, nodeKinds);
  if (fields.hidePortNames !== undefined) out.hidePortNames = boolean(fields.hidePortNames);
  if (fields.inEqualsOut !== undefined) out.inEqualsOut = boolean(fields.inEqualsOut);
  if (fields.originalPorts !== undefined) out.originalPorts = portLists(fields.originalPorts);
  if (fields.note !== undefined) out.note = text(fields.note);
  if (fields.commentSize !== undefined) out.commentSize = size(fields.commentSize, 150, 90);
  if (fields.image !== undefined) out.image = image(fields.image);
  if (fields.imageSize !== undefined) out.imageSize = size(fields.imageSize, 150, 110);
  if (fields.table !== undefined) out.table = table(fields.table);
  if (fields.tableSize !== undefined) out.tableSize = size(fields.tableSize, 160, 150);
  out.color = color(fields.color);
  out.opacity = opacity(fields.opacity);
  out.glyph = oneOf(fields.glyph, glyphSet);
  out.inputs = list(fields.inputs, port);
  out.outputs = list(fields.outputs, port);
}

function taskNode(fields: Fields): TaskNode {
  const node: Fields = { id: id(fields.id), type: "task", position: point(fields.position) };
  if (fields.parentId !== undefined) node.parentId = id(fields.parentId);
  const source = record(fields.data);
  const data: Fields = {};
  definitionFields(source, data);
  if (source.subgraph !== undefined) data.subgraph = graph(source.subgraph);
  data.collapsed = boolean(source.collapsed);
  if (source.boundary !== undefined) data.boundary = source.boundary === "input" || source.boundary === "output" ? source.boundary : refuse();
  if (source.templateId !== undefined) data.templateId = id(source.templateId);
  node.data = data;
  return node as unknown as TaskNode;
}

function frameNode(fields: Fields): FrameNode {
  const node: Fields = { id: id(fields.id), type: "frame", position: point(fields.position) };
  if (fields.parentId !== undefined) node.parentId = id(fields.parentId);
  const width = number(fields.width);
  const height = number(fields.height);
  if (!(width > 0) || !(height > 0)) refuse();
  node.width = width;
  node.height = height;
  const source = record(fields.data);
  node.data = {
    title: text(source.title),
    color: color(source.color),
    opacity: opacity(source.opacity),
    collapsed: source.collapsed === undefined ? false : boolean(source.collapsed),
    manualSize: source.manualSize === undefined ? false : boolean(source.manualSize),
  };
  return node as unknown as FrameNode;
}

function graphNode(value: unknown): GraphNode {
  const fields = record(value);
  if (fields.type === "task") return taskNode(fields);
  if (fields.type === "frame") return frameNode(fields);
  return refuse();
}

function wire(value: unknown): Wire {
  const fields = record(value);
  return {
    id: id(fields.id),
    source: id(fields.source),
    target: id(fields.target),
    sourceHandle: id(fields.sourceHandle),
    targetHandle: id(fields.targetHandle),
    arrow: fields.arrow === undefined ? defaultArrowStyle : oneOf(fields.arrow, arrowSet),
  };
}

/** The graph keys (title, nodes, edges, viewport) onto `out`. */
function graphFields(fields: Fields, out: Fields): void {
  if (fields.title !== undefined) out.title = title(fields.title);
  out.nodes = list(fields.nodes, graphNode);
  out.edges = list(fields.edges, wire);
  if (fields.viewport !== undefined) out.viewport = viewport(fields.viewport);
}

function graph(value: unknown): Graph {
  const out: Fields = {};
  graphFields(record(value), out);
  return normalizeGraph(out as unknown as Graph);
}

function template(value: unknown): Template {
  const fields = record(value);
  const out: Fields = {};
  definitionFields(fields, out);
  if (fields.subgraph !== undefined) out.subgraph = graph(fields.subgraph);
  out.id = id(fields.id);
  if (fields.groupId !== undefined) out.groupId = id(fields.groupId);
  return normalizeDefinition(out as unknown as Template);
}

function libraryGroup(value: unknown): LibraryGroup {
  const fields = record(value);
  const group: LibraryGroup = { id: id(fields.id), title: title(fields.title) };
  if (fields.path !== undefined) {
    const path = text(fields.path);
    if (path.length < 1) refuse();
    group.path = path;
  }
  return group;
}

function canvas(value: unknown): Canvas {
  const fields = record(value);
  return { id: id(fields.id), title: title(fields.title), graph: graph(fields.graph) };
}

function project(value: unknown): Project {
  const fields = record(value);
  const out: Fields = {};
  graphFields(fields, out);
  if (fields.format !== projectFormat.format || fields.version !== projectFormat.version) refuse();
  out.format = fields.format;
  out.version = fields.version;
  out.name = text(fields.name);
  out.templates = list(fields.templates, template);
  out.libraryGroups = fields.libraryGroups === undefined ? [] : list(fields.libraryGroups, libraryGroup);
  out.customColors = fields.customColors === undefined ? [] : normalizeCustomColors(list(fields.customColors, color));
  out.canvases = fields.canvases === undefined ? [] : list(fields.canvases, canvas);
  return normalizeGraph(out as unknown as Project);
}

export const quickProject = (value: unknown): Project | undefined => attempt(() => project(value));
export const quickTemplate = (value: unknown): Template | undefined => attempt(() => template(value));
export const quickGraph = (value: unknown): Graph | undefined => attempt(() => graph(value));
export const quickDefinitionFields = (value: unknown): NodeDefinition | undefined =>
  attempt(() => {
    const out: Fields = {};
    definitionFields(record(value), out);
    return out as unknown as NodeDefinition;
  });
