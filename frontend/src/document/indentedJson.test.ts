import { describe, expect, it } from "vitest";
import { createSampleProject } from "./sampleProject";
import { elementRun, indentedJsonPieces, longArray } from "./indentedJson";
import type { Project } from "./types";
import { projectForWriting } from "./write";

/** An array long enough to be written element by element, repeating `items`. */
const long = (...items: unknown[]) => Array.from({ length: longArray + 1 }, (_, index) => items[index % items.length]);

class Point {
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}
}

const withKey = { toJSON: (key: string) => `key ${key}` };
const sparse: unknown[] = long(1);
delete sparse[3];
sparse[longArray + 5] = 2;
const withExtra = Object.assign(long("a"), { extra: 1 });
const nullPrototype = Object.assign(Object.create(null) as object, { b: long(1) });
const cyclicLeaf: Record<string, unknown> = {};
cyclicLeaf.self = cyclicLeaf;

// A project of many nodes: the sample's nodes again and again under new ids.
function bigProject(): Project {
  const sample = createSampleProject();
  const nodes = Array.from({ length: 3 * longArray }, (_, index) => {
    const node = sample.nodes[index % sample.nodes.length]!;
    return { ...node, id: `${node.id}-${index}`, parentId: undefined };
  });
  return projectForWriting({ ...sample, nodes: nodes as Project["nodes"], edges: [] });
}

describe("the indented JSON text written in pieces", () => {
  // Each value and whether some container in it is written member by member.
  it.each<[string, () => unknown, boolean]>([
    ["a number", () => 3, false],
    ["a string with escapes", () => 'a "b" \\ \n\t\u0001 \u2028 \ud800 😀 漢字', false],
    ["null", () => null, false],
    ["an empty object", () => ({}), false],
    ["an empty array", () => [], false],
    ["empty containers in a long array", () => long([], {}, [[]], { a: {} }), true],
    ["nested long arrays", () => ({ a: { b: { c: long(long(1, "x"), { d: long(null) }) } } }), true],
    ["a short array holding a long one", () => [1, [2, long(3)], {}], true],
    ["an object whose members are all left out", () => ({ a: undefined, b: () => 1, c: Symbol("c"), d: { e: long(undefined), f: undefined } }), true],
    ["undefined, functions and symbols in a long array", () => long(undefined, () => 1, Symbol("s"), 1), true],
    ["left-out members around written ones", () => ({ a: undefined, b: long(1), c: () => 2, d: 3, e: undefined }), true],
    ["-0, NaN and the infinities", () => ({ zero: -0, list: long(-0, NaN, Infinity, -Infinity, 1e21, 5e-7, 0.1) }), true],
    ["unicode and escapes in keys and strings", () => ({ "k\"\\\n\u2028\ud800": long("\ud83d", "\udc00x", "é", "\u007f", "</script>"), "😀": 1 }), true],
    ["toJSON given its own key", () => ({ list: long(withKey, { inner: withKey }), member: withKey }), true],
    ["toJSON that leaves its member out", () => ({ gone: { toJSON: () => undefined }, list: long({ toJSON: () => undefined }) }), true],
    ["toJSON giving a value with toJSON", () => ({ list: long({ toJSON: () => withKey }) }), true],
    ["a toJSON object holding a long array", () => ({ a: { toJSON: () => long(1, 2) }, b: Object.assign(long(1), { toJSON: () => "array" }) }), true],
    ["dates", () => ({ at: long(new Date(0), new Date(Number.NaN)) }), true],
    ["boxed primitives", () => long(Object(1), Object("s"), Object(false)), true],
    ["class instances and null prototypes", () => ({ points: long(new Point(1, 2)), bare: nullPrototype, map: new Map([[1, long(2)]]) }), true],
    ["an array with holes", () => ({ sparse }), true],
    ["an array with members beyond its elements", () => ({ withExtra }), true],
    ["a member named __proto__", () => JSON.parse(`{"a": 1, "__proto__": [${long(1).join(",")}], "b": {"__proto__": 2}}`), true],
    ["numeric keys in their own order", () => ({ b: 1, 2: long(1), 1: 2, a: 3 }), true],
    ["a long array at the root", () => long({ a: 1, b: [1, { c: 2 }] }, "x"), true],
    ["the sample project", () => projectForWriting(createSampleProject()), true],
    ["a project of many nodes", bigProject, true],
  ])("is JSON.stringify's text for %s", (_name, make, split) => {
    const value = make();
    const pieces = [...indentedJsonPieces(value)];
    expect(pieces.map((piece) => piece.text).join("")).toBe(JSON.stringify(value, null, 2));
    expect(pieces.length > 1).toBe(split);
  });

  it.each([
    ["undefined", undefined],
    ["a function", () => 1],
  ])("gives no pieces for %s at the root, as JSON.stringify writes nothing", (_name, value) => {
    expect(JSON.stringify(value, null, 2)).toBeUndefined();
    expect([...indentedJsonPieces(value)]).toEqual([]);
  });

  it.each<[string, () => unknown, ErrorConstructor]>([
    ["a cycle through the containers written in pieces", () => {
      const root: Record<string, unknown> = { list: long(1) };
      (root.list as unknown[])[7] = root;
      return root;
    }, TypeError],
    ["a cycle inside a leaf", () => ({ list: long(cyclicLeaf) }), TypeError],
    ["a BigInt", () => ({ list: long(1n) }), TypeError],
  ])("throws as JSON.stringify does for %s", (_name, make, type) => {
    const value = make();
    expect(() => JSON.stringify(value, null, 2)).toThrow(type);
    expect(() => [...indentedJsonPieces(value)]).toThrow(type);
  });

  it("gives the values of each piece with their depth, members left out with an empty text", () => {
    const values = [...indentedJsonPieces({ a: undefined, b: long(7), c: { d: 1 } })].filter((piece) => piece.kind === "values");
    expect(values.map(({ text, values, depth }) => [text, values.length, depth])).toEqual([
      ["", 1, 1],
      ...Array.from({ length: Math.ceil((longArray + 1) / elementRun) }, (_, run) => [
        Array.from({ length: Math.min(elementRun, longArray + 1 - run * elementRun) }, () => "7").join(",\n    "),
        Math.min(elementRun, longArray + 1 - run * elementRun),
        2,
      ]),
      ['"c": {\n    "d": 1\n  }', 1, 1],
    ]);
  });
});
