import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { packedGraph, port, task } from "./fixtures/build";
import { quickDefinitionFields, quickGraph, quickProject, quickTemplate } from "./quickParse";
import { definitionFieldsSchema, graphSchema, projectSchema, templateSchema } from "./schema";

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** A project that uses every field of every record at least once. */
function richProject(): { [key: string]: Json } {
  const golden = JSON.parse(readFileSync(new URL("./fixtures/golden-input.vellicor", import.meta.url), "utf8").replace(/^\uFEFF/, ""));
  const extras = [
    task("img", { kind: "image", glyph: "image", image: { mode: "link", path: " C:\\pics\\a.png " }, imageSize: { width: 300, height: 200 }, hidePortNames: true, note: "n" }),
    task("emb", { kind: "image", image: { mode: "embedded", name: "a.png", mimeType: "image/png", data: "iVBORw==", path: "https://example.com/a.png" } }),
    task("memo", { kind: "comment", commentSize: { width: 300, height: 120 }, inputs: [port("ci", "", "string")], outputs: [port("co", "", "string")], opacity: 0.25 }),
    task("packed", { inputs: [port("pi", "In", "bytes")], outputs: [], subgraph: { ...packedGraph([port("pi", "In", "bytes")]), title: "Inner", viewport: { x: 1, y: 2, zoom: 0.5 } } }),
    task("sized", { kind: "table", table: { showTitle: false, rows: 2, columns: 2, rowHeights: [30], columnWidths: [80, 90], cells: [["a"], ["b", "c"]] }, tableSize: { width: 400, height: 300 } }),
    task("twin", { inEqualsOut: true, inputs: [port("a", "A", "int")], outputs: [port("b", "A", "int")], originalPorts: { inputs: [port("a", "A", "int"), port("c", "A", "int")], outputs: [] } }),
    { id: "inner-frame", type: "frame", position: { x: 5, y: 5 }, parentId: "group-1", width: 300, height: 200, data: { title: "", color: "#123456", opacity: 0.5, collapsed: true, manualSize: true } },
  ];
  golden.nodes.push(...extras);
  golden.edges.push({ id: "link-3", source: "img", target: "packed", sourceHandle: "image-out", targetHandle: "pi", arrow: "parallel" });
  golden.libraryGroups.push({ id: "library-2", title: " Second " });
  golden.templates.push({ ...task("x", { kind: "table", table: { showTitle: true, rows: 1, columns: 1, rowHeights: [], columnWidths: [], cells: [] } }).data as object, id: "template-2", subgraph: packedGraph() });
  return golden;
}

const alternatives: Json[] = [null, "", " ", "x y", "dictory", "#AABBCC", "__proto__", -1, 0, 0.5, 1, 1.5, 2, 1e6, true, false, [], {}, [1], { a: 1 }];

/** Every value reachable in the document, with its path. */
function paths(value: Json, at: (string | number)[] = []): (string | number)[][] {
  const found = [at];
  if (Array.isArray(value)) value.forEach((element, index) => found.push(...paths(element, [...at, index])));
  else if (value && typeof value === "object") for (const key of Object.keys(value)) found.push(...paths(value[key], [...at, key]));
  return found;
}

function mutate(document: Json, path: (string | number)[], change: (parent: any, key: string | number) => void): Json {
  const copy = structuredClone(document);
  let parent: any = copy;
  for (const key of path.slice(0, -1)) parent = parent[key];
  change(parent, path[path.length - 1]);
  return copy;
}

/** Mutations of the document at every path: removed, replaced, widened, shortened. */
function* variants(document: Json): Generator<Json> {
  yield document;
  for (const path of paths(document)) {
    if (path.length === 0) continue;
    const original = path.reduce<any>((value, key) => value[key], document);
    yield mutate(document, path, (parent, key) => (Array.isArray(parent) ? parent.splice(Number(key), 1) : delete parent[key]));
    for (const alternative of alternatives) yield mutate(document, path, (parent, key) => (parent[key] = structuredClone(alternative)));
    if (original && typeof original === "object" && !Array.isArray(original)) yield mutate(document, path, (parent, key) => (parent[key].extra = 1));
    if (Array.isArray(original) && original.length > 0) yield mutate(document, path, (parent, key) => parent[key].push(structuredClone(original[0])));
  }
}

interface Parser {
  safeParse(value: unknown): { success: boolean; data?: unknown };
}

function expectSameAsSchema(quick: (value: unknown) => unknown, schema: Parser, document: Json): number {
  let count = 0;
  for (const variant of variants(document)) {
    const fromSchema = schema.safeParse(variant);
    const fromQuick = quick(variant);
    const label = JSON.stringify(variant).slice(0, 200);
    expect(fromQuick !== undefined, label).toBe(fromSchema.success);
    if (fromSchema.success) expect(JSON.stringify(fromQuick), label).toBe(JSON.stringify(fromSchema.data));
    count += 1;
  }
  return count;
}

describe("quick reader", () => {
  const document = richProject();

  it("accepts exactly what the project schema accepts and builds the same value, key order included", () => {
    expect(quickProject(document)).toBeDefined();
    expect(expectSameAsSchema(quickProject, projectSchema as Parser, document)).toBeGreaterThan(5000);
  }, 120_000);

  it("agrees with the schema on templates, graphs and definition fields", () => {
    for (const template of document.templates as Json[]) expectSameAsSchema(quickTemplate, templateSchema as Parser, template);
    const packed = (document.nodes as any[]).find((node) => node.id === "packed");
    expectSameAsSchema(quickGraph, graphSchema as Parser, packed.data.subgraph);
    expectSameAsSchema(quickDefinitionFields, definitionFieldsSchema as Parser, packed.data);
  }, 120_000);

  it("refuses what only memory can hold, as the schema does", () => {
    const base = structuredClone(document) as any;
    for (const bad of [Infinity, NaN, -Infinity]) {
      const value = structuredClone(base);
      value.nodes[0].position.x = bad;
      expect(quickProject(value)).toBeUndefined();
      expect(projectSchema.safeParse(value).success).toBe(false);
    }
    const sparse = structuredClone(base);
    sparse.templates[0].inputs = new Array(2);
    expect(quickProject(sparse)).toBeUndefined();
    expect(projectSchema.safeParse(sparse).success).toBe(false);
  });
});
