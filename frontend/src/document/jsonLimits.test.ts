import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { project } from "./fixtures/build";
import { isDeepStrictEqual } from "node:util";
import { hasSurrogateEscape, readProjectJson, readsBackUnchanged, textNestsDeeperThan, unwritableValueMessage, valueDepth } from "./jsonLimits";
import { parseProjectText } from "./read";

interface LimitCase {
  name: string;
  text: string;
  nameText?: string;
  message: string | null;
}

// The same table drives the host's project check (host/tests/test_project_files.cpp).
const table = JSON.parse(readFileSync(new URL("./fixtures/project-text-limits.json", import.meta.url), "utf8")) as {
  project: string;
  cases: LimitCase[];
};

function expand(entry: LimitCase): string {
  return entry.text
    .replaceAll("$PROJECT", table.project)
    .replaceAll("$NAME", entry.nameText ?? "p")
    .replace(/\$NEST\((\d+)\)/g, (_, count: string) => "[".repeat(Number(count)) + "]".repeat(Number(count)))
    .replace(/\$OPEN\((\d+)\)/g, (_, count: string) => "[".repeat(Number(count)));
}

function verdict(text: string): string | null {
  try {
    parseProjectText(text);
    return null;
  } catch (error) {
    return (error as Error).message;
  }
}

describe("project texts are read by the host's rules", () => {
  it.each(table.cases.map((entry) => [entry.name, entry] as const))("%s", (_, entry) => {
    expect(verdict(expand(entry))).toBe(entry.message);
  });
});

describe("textNestsDeeperThan", () => {
  it.each([
    ["[]", 1, false],
    ["[[]]", 1, true],
    ['["[[[["]', 1, false],
    ['["\\"[["]', 1, false],
    ['{"a":[{}],"b":{}}', 3, false],
    ['{"a":[{}],"b":{}}', 2, true],
  ] as const)("%s within %i: %s", (text, limit, deeper) => {
    expect(textNestsDeeperThan(text, limit)).toBe(deeper);
  });
});

describe("unwritableValueMessage", () => {
  const deep = (levels: number): unknown => {
    let value: unknown = 1;
    for (let i = 0; i < levels; i++) value = [value];
    return value;
  };

  it.each([
    ["a project", project({ name: "名字 \u2028 😀" }), undefined],
    ["Infinity", project({ extra: [Infinity] }), "项目中有数字超出可保存的范围。"],
    ["NaN", project({ extra: { a: NaN } }), "项目中有数字超出可保存的范围。"],
    ["a lone surrogate in a name", project({ name: "a\ud800" }), "项目中有文本含不成对的 Unicode 代理字符。"],
    ["a lone surrogate in a key", { ...project(), "\udc00": 1 }, "项目中有文本含不成对的 Unicode 代理字符。"],
    ["127 levels", deep(127), undefined],
    ["128 levels", deep(128), "项目文件的嵌套超过 127 层。"],
    ["100,000 levels", deep(100_000), "项目文件的嵌套超过 127 层。"],
  ] as const)("%s", (_, value, message) => {
    expect(unwritableValueMessage(value)).toBe(message);
  });
});

describe("valueDepth", () => {
  const lists = (levels: number): unknown => {
    let value: unknown = "leaf";
    for (let i = 0; i < levels; i++) value = [0, value];
    return value;
  };
  const records = (levels: number): unknown => {
    let value: unknown = null;
    for (let i = 0; i < levels; i++) value = { a: 1, next: value };
    return value;
  };
  class Box {
    inner = [[1]];
  }
  const inherited = Object.assign(Object.create({ hidden: [[[[1]]]] }) as object, { own: [1] });
  const withoutPrototype = Object.assign(Object.create(null) as object, { a: [[1]] });

  it.each([
    ["a scalar", 5, 10, 0],
    ["an empty list", [], 10, 1],
    ["the deepest branch counts", { a: [1], b: { c: { d: [] } }, e: 2 }, 10, 4],
    ["10 lists", lists(10), 10, 10],
    ["11 lists, stopped at the limit", lists(11), 10, 11],
    ["a class instance's own fields", { box: new Box() }, 10, 4],
    ["no inherited fields", [inherited], 10, 3],
    ["an object without a prototype", [withoutPrototype], 10, 4],
    ["a map's entries are not fields", { m: new Map([[1, [[1]]]]) }, 10, 2],
  ] as const)("%s", (_, value, limit, depth) => {
    expect(valueDepth(value, limit)).toBe(depth);
  });

  it("stops one level past the limit however deep the value goes", () => {
    expect(valueDepth(lists(100_000), 254)).toBe(255);
    expect(valueDepth(records(100_000), 254)).toBe(255);
  });
});

describe("hasSurrogateEscape", () => {
  it.each([
    ["no escape", '{"a": "b"}', false],
    ["an escaped control character", '"\\u001f"', false],
    ["an escaped high surrogate", '"a\\ud800"', true],
    ["an escaped low surrogate in capitals", '"\\uDC00"', true],
    ["an escape of the last plain code points before them", '"\\ud7ff"', false],
    ["an escape cut off at the end", '"\\ud', false],
    ["a surrogate escape after a plain one", '"\\u0001\\uDbFf"', true],
    ["an escaped backslash before u and d8", '"\\\\ud8"', true],
    ["a raw surrogate pair", '"😀"', false],
  ])("%s", (_, text, found) => {
    expect(hasSurrogateEscape(text)).toBe(found);
    // The same answer as the pattern over the whole text.
    expect(/\\u[dD][89a-fA-F]/.test(text)).toBe(found);
  });
});

describe("readProjectJson's look for unpaired surrogates", () => {
  // The reading before: any surrogate escape or raw surrogate in the text,
  // paired or not, made it look at every string.
  const readBefore = (text: string): unknown => {
    const rest = text.replace(/^\uFEFF+/, "");
    const value: unknown = JSON.parse(rest);
    const message = unwritableValueMessage(value, /\\u[dD][89a-fA-F]|[\uD800-\uDFFF]/.test(rest));
    if (message !== undefined) throw new Error(message);
    return value;
  };
  const outcome = (read: (text: string) => unknown, text: string) => {
    try {
      return { value: read(text) };
    } catch (error) {
      return { message: (error as Error).message };
    }
  };
  const texts: [string, string][] = [
    ["no surrogate", '{"a": "b"}'],
    ["a raw pair in a string", '{"a": "x\uD83D\uDE00y"}'],
    ["a raw pair in a key", '{"\uD83D\uDE00": 1}'],
    ["a raw high surrogate alone", '{"a": "x\uD83Dy"}'],
    ["a raw low surrogate alone, in a key", '{"\uDE00": 1}'],
    ["a raw high surrogate ending a string", '["\uD83D", "\uDE00"]'],
    ["raw pairs and a lone one after them", '["\uD83D\uDE00", "\uD83D\uDE00\uDE00"]'],
    ["two raw high surrogates", '["\uD83D\uD83D"]'],
    ["an escaped pair", '{"a": "\\uD83D\\uDE00"}'],
    ["an escaped high surrogate alone", '{"a": "\\ud83d"}'],
    ["an escaped low surrogate alone, in a key", '{"\\uDE00": 1}'],
    ["an escaped high surrogate before a raw low one", '{"a": "\\uD83D\uDE00"}'],
    ["a raw high surrogate before an escaped low one", '{"a": "\uD83D\\uDE00"}'],
    ["an escaped backslash before u and d8", '{"a": "\\\\ud83d"}'],
    ["a lone surrogate after a number out of range", '[1e400, "\uD83D"]'],
    ["a lone surrogate before a number out of range", '["\uD83D", 1e400]'],
    ["byte-order marks before a lone surrogate", '\uFEFF\uFEFF["\uDE00"]'],
  ];
  const withoutIsWellFormed = (run: () => void) => {
    const prototype = String.prototype as { isWellFormed?: unknown };
    const own = Object.getOwnPropertyDescriptor(prototype, "isWellFormed");
    delete prototype.isWellFormed;
    try {
      run();
    } finally {
      if (own) Object.defineProperty(prototype, "isWellFormed", own);
    }
  };
  it.each(texts)("%s: the same answer and message as before", (_, text) => {
    const before = outcome(readBefore, text);
    expect(outcome(readProjectJson, text)).toEqual(before);
    // An engine without String.prototype.isWellFormed reads it alike.
    withoutIsWellFormed(() => expect(outcome(readProjectJson, text)).toEqual(before));
  });
  it("refuses every lone surrogate of the table and accepts every pair", () => {
    const refused = texts.filter(([, text]) => "message" in outcome(readProjectJson, text)).map(([name]) => name);
    expect(refused).toEqual([
      "a raw high surrogate alone",
      "a raw low surrogate alone, in a key",
      "a raw high surrogate ending a string",
      "raw pairs and a lone one after them",
      "two raw high surrogates",
      "an escaped high surrogate alone",
      "an escaped low surrogate alone, in a key",
      "a lone surrogate after a number out of range",
      "a lone surrogate before a number out of range",
      "byte-order marks before a lone surrogate",
    ]);
  });
});

describe("readsBackUnchanged", () => {
  const deep = (levels: number): unknown => {
    let value: unknown = 1;
    for (let i = 0; i < levels; i++) value = [value];
    return value;
  };
  const withoutPrototype = Object.assign(Object.create(null) as object, { a: 1 });
  const holed: unknown[] = [1];
  holed[2] = 3;
  class Point {
    x = 1;
  }

  // Whether reading the value's text gives back an equal value without complaint.
  const textReadsBack = (value: unknown) => {
    try {
      const read = readProjectJson(JSON.stringify(value));
      return isDeepStrictEqual(read, value);
    } catch {
      return false;
    }
  };

  it.each([
    ["a project", project({ name: "名字 \u2028 😀", extra: [null, true, 0, -1.5e300, ""] }), true],
    ["127 levels", deep(127), true],
    ["128 levels", deep(128), false],
    ["NaN", { a: NaN }, false],
    ["Infinity", [Infinity], false],
    ["-0", { x: -0 }, false],
    ["undefined in a list", [1, undefined], false],
    ["a hole in a list", holed, false],
    ["an undefined member", { a: 1, b: undefined }, false],
    ["a function", { a: () => 1 }, false],
    ["a date", { at: new Date(0) }, false],
    ["a map", { m: new Map() }, false],
    ["an object without a prototype", { a: [withoutPrototype] }, false],
    ["a class instance", { p: new Point() }, false],
    ["a big integer", { n: 1n }, false],
    ["a lone surrogate in a text", ["a\ud800"], false],
    ["a lone surrogate in a key", { "\udc00": 1 }, false],
    ["a paired surrogate in a text and a key", { "😀": ["a😀"] }, true],
  ] as const)("%s: %s", (_, value, unchanged) => {
    let text = "";
    try {
      text = JSON.stringify(value) ?? "";
    } catch {
      // A big integer has no text; the walk refuses it before the text counts.
    }
    expect(readsBackUnchanged(value, text)).toBe(unchanged);
    // A true answer is one the text confirms.
    if (unchanged) expect(textReadsBack(value)).toBe(true);
  });

  it("refuses 100,000 levels without running out of stack", () => {
    expect(readsBackUnchanged(deep(100_000), "")).toBe(false);
  });
});
