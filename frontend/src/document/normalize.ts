// Normalisation applied while a document is parsed: unique port names, the
// stored ports of the in=out mode, fitted table sizes and custom colours.
import { nodeHeaderHeight, minTableSize, palette, tablePadding } from "./constants";
import { uniquePortNames } from "./ports";
import { tableLineSizes } from "./table";
import type { Graph, GraphNode, NodeDefinition, PortLists, Size, TableModel } from "./types";

/** Definition keys in saved order, followed by the keys of task data and templates. */
export const definitionKeyOrder = [
  "format",
  "version",
  "title",
  "kind",
  "hidePortNames",
  "inEqualsOut",
  "originalPorts",
  "note",
  "commentSize",
  "image",
  "imageSize",
  "table",
  "tableSize",
  "color",
  "opacity",
  "glyph",
  "inputs",
  "outputs",
  "subgraph",
  "collapsed",
  "boundary",
  "templateId",
  "id",
  "groupId",
] as const;

const knownDefinitionKeys: ReadonlySet<string> = new Set(definitionKeyOrder);

/** A copy of the definition with `changes` applied and the keys in saved order (absent = removed). */
export function withDefinitionFields<T extends object>(definition: T, changes: Record<string, unknown>): T {
  const result: Record<string, unknown> = {};
  const source = definition as Record<string, unknown>;
  for (const key of definitionKeyOrder) {
    const value = Object.hasOwn(changes, key) ? changes[key] : source[key];
    if (value !== undefined) result[key] = value;
  }
  for (const key of Object.keys(source)) {
    if (!knownDefinitionKeys.has(key) && !Object.hasOwn(changes, key)) result[key] = source[key];
  }
  for (const key of Object.keys(changes)) {
    if (!knownDefinitionKeys.has(key) && changes[key] !== undefined) result[key] = changes[key];
  }
  return result as T;
}

/** The size a table node takes when it has none stored: its lines plus padding and title bar. */
export function fittedTableSize(table: TableModel): Size {
  const width = 2 * tablePadding + sum(tableLineSizes(table, "column"));
  const height = 2 * tablePadding + (table.showTitle ? nodeHeaderHeight : 0) + sum(tableLineSizes(table, "row"));
  return { width: Math.max(minTableSize.width, width), height: Math.max(minTableSize.height, height) };
}

function sum(values: readonly number[]): number {
  let total = 0;
  for (const value of values) total += value;
  return total;
}

function uniqueLists(lists: PortLists): PortLists {
  const inputs = uniquePortNames(lists.inputs);
  const outputs = uniquePortNames(lists.outputs);
  return inputs === lists.inputs && outputs === lists.outputs ? lists : { inputs, outputs };
}

/**
 * Unique port names on each side, `originalPorts` kept only in the in=out
 * mode (taken from the current ports when missing), and a fitted `tableSize`
 * for a table without one. Returns the same definition when nothing changes.
 */
export function normalizeDefinition<T extends NodeDefinition>(definition: T): T {
  const changes: Record<string, unknown> = {};
  let changed = false;
  const inputs = uniquePortNames(definition.inputs);
  const outputs = uniquePortNames(definition.outputs);
  if (inputs !== definition.inputs || outputs !== definition.outputs) {
    changes.inputs = inputs;
    changes.outputs = outputs;
    changed = true;
  }
  if (definition.inEqualsOut === true) {
    const original = definition.originalPorts ? uniqueLists(definition.originalPorts) : { inputs, outputs };
    if (original !== definition.originalPorts) {
      changes.originalPorts = original;
      changed = true;
    }
  } else if (definition.originalPorts !== undefined || "originalPorts" in definition) {
    changes.originalPorts = undefined;
    changed = true;
  }
  if (definition.tableSize === undefined && definition.table !== undefined) {
    changes.tableSize = fittedTableSize(definition.table);
    changed = true;
  }
  return changed ? withDefinitionFields(definition, changes) : definition;
}

/** `normalizeDefinition` on the data of every task node; frames stay as they are. */
export function normalizeGraph<G extends Graph>(graph: G): G {
  let nodes: GraphNode[] | undefined;
  graph.nodes.forEach((node, index) => {
    if (node.type !== "task") return;
    const data = normalizeDefinition(node.data);
    if (data === node.data) return;
    nodes ??= graph.nodes.slice();
    nodes[index] = { ...node, data };
  });
  return { ...graph, nodes: nodes ?? graph.nodes };
}

const paletteColors: ReadonlySet<string> = new Set(palette);

/** Custom colours lower-cased, without repeats (the first stays) and without palette colours. */
export function normalizeCustomColors(colors: readonly string[]): string[] {
  const seen = new Set<string>();
  const result: string[] = [];
  for (const color of colors) {
    const lower = color.toLowerCase();
    if (seen.has(lower)) continue;
    seen.add(lower);
    if (!paletteColors.has(lower)) result.push(lower);
  }
  return result;
}
