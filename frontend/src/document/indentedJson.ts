// The text of `JSON.stringify(value, null, 2)` written a piece at a time, so
// that writing a large project can stop between pieces and let the page draw.
// The root and the plain arrays and objects that hold long arrays are written
// here, member by member; everything else is written by `JSON.stringify`
// itself at its depth (runs of array elements together, anything with a
// `toJSON` under its own key), so undefined, functions, symbols, `toJSON`,
// boxed primitives, non-finite numbers and escapes come out exactly as they
// do in the whole text.

/**
 * One piece of the text: `JSON.stringify`'s text of some members (`values`,
 * each inside `depth` arrays and objects) or the brackets, commas, line
 * breaks, indentation and keys around them. A member that an object leaves
 * out comes as values with an empty text.
 */
export type IndentedJsonPiece = { kind: "values"; text: string; values: unknown[]; depth: number } | { kind: "frame"; text: string };

/** Arrays at least this long are written element by element, and so is every plain container on the way to one. */
export const longArray = 256;
// How many levels below a container the look for a long array goes.
const lookDepth = 3;
/** At most this many elements of an array are written by one `JSON.stringify`. */
export const elementRun = 64;

const indents = [""];
function indent(depth: number): string {
  while (indents.length <= depth) indents.push(indents[indents.length - 1] + "  ");
  return indents[depth]!;
}

// Plain arrays and objects are written here; anything with a toJSON of its
// own, another prototype or none is written whole.
function isPlainArray(value: unknown): value is unknown[] {
  return Array.isArray(value) && Object.getPrototypeOf(value) === Array.prototype && !hasToJson(value);
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && Object.getPrototypeOf(value) === Object.prototype && !hasToJson(value);
}

function hasToJson(value: object): boolean {
  return typeof (value as { toJSON?: unknown }).toJSON === "function";
}

// Whether `JSON.stringify` gives the value its key: it calls a toJSON on
// objects and BigInts.
function takesKey(value: unknown): boolean {
  return typeof value === "bigint" || (value !== null && (typeof value === "object" || typeof value === "function") && hasToJson(value));
}

// Whether a plain container holds an array of `longArray` or more elements
// within `levels` levels below it.
function holdsLongArray(value: unknown, levels: number): boolean {
  if (isPlainArray(value)) {
    if (value.length >= longArray) return true;
    if (levels === 0) return false;
    for (let i = 0; i < value.length; i++) if (holdsLongArray(value[i], levels - 1)) return true;
    return false;
  }
  if (levels === 0 || !isPlainObject(value)) return false;
  for (const key in value) if (holdsLongArray(value[key], levels - 1)) return true;
  return false;
}

function splits(value: unknown, depth: number): boolean {
  if (!isPlainArray(value) && !isPlainObject(value)) return false;
  return depth === 0 || holdsLongArray(value, lookDepth);
}

// `JSON.stringify` writes a value at `depth` when it sits in `depth` - 1
// arrays; `opening` and `closing` are the text of those arrays around it.
const openings: string[] = [];
const closings: string[] = [];
function opening(depth: number): string {
  if (openings[depth] === undefined) {
    let text = "";
    for (let level = 1; level < depth; level++) text += "[\n" + indent(level);
    openings[depth] = text;
  }
  return openings[depth]!;
}
function closing(depth: number): string {
  if (closings[depth] === undefined) {
    let text = "";
    for (let level = depth - 2; level >= 0; level--) text += "\n" + indent(level) + "]";
    closings[depth] = text;
  }
  return closings[depth]!;
}

// `JSON.stringify`'s text of `holder`, a container at `depth` - 1, without
// its brackets: its members at `depth`; undefined when it writes none.
function innerText(holder: object, depth: number): string | undefined {
  let wrapped: unknown = holder;
  for (let level = 1; level < depth; level++) wrapped = [wrapped];
  const text = JSON.stringify(wrapped, null, 2);
  const start = opening(depth).length;
  // "{}": an object whose members were all left out.
  if (text.charCodeAt(start + 1) !== lineFeed) return undefined;
  return text.slice(start + 2 + depth * 2, text.length - closing(depth).length - 2 - (depth - 1) * 2);
}

const lineFeed = 0x0a;

/**
 * The pieces of `JSON.stringify(value, null, 2)` in order: joined, they are
 * that text byte for byte. Values come as their containers hold them (before
 * any `toJSON`). Throws what `JSON.stringify` throws (a cycle, a BigInt). A
 * root that `JSON.stringify` writes nothing for gives no pieces.
 */
export function* indentedJsonPieces(value: unknown): Generator<IndentedJsonPiece, void, undefined> {
  if (splits(value, 0)) {
    yield* container(value as object, 0, new Set());
    return;
  }
  const text = JSON.stringify(value, null, 2) as string | undefined;
  if (text !== undefined) yield { kind: "values", text, values: [value], depth: 0 };
}

// A container written member by member: the members that hold long arrays
// in turn, the others by `JSON.stringify`.
function* container(value: object, depth: number, open: Set<object>): Generator<IndentedJsonPiece, void, undefined> {
  if (open.has(value)) throw new TypeError("Converting circular structure to JSON");
  open.add(value);
  if (isPlainArray(value)) yield* arrayPieces(value, depth, open);
  else yield* objectPieces(value as Record<string, unknown>, depth, open);
  open.delete(value);
}

function* arrayPieces(array: unknown[], depth: number, open: Set<object>): Generator<IndentedJsonPiece, void, undefined> {
  if (array.length === 0) {
    yield { kind: "frame", text: "[]" };
    return;
  }
  const inner = depth + 1;
  const between = ",\n" + indent(inner);
  let opened = false;
  let run: unknown[] = [];
  function* endRun(): Generator<IndentedJsonPiece, void, undefined> {
    if (run.length === 0) return;
    yield { kind: "frame", text: opened ? between : "[\n" + indent(inner) };
    opened = true;
    // A run's elements are written in an array of their own, which gives
    // each the same text as in this one: none of them takes its key.
    yield { kind: "values", text: innerText(run, inner)!, values: run, depth: inner };
    run = [];
  }
  for (let i = 0; i < array.length; i++) {
    const item = array[i];
    const whole = splits(item, inner);
    if (!whole && !takesKey(item)) {
      run.push(item);
      if (run.length === elementRun) yield* endRun();
      continue;
    }
    yield* endRun();
    yield { kind: "frame", text: opened ? between : "[\n" + indent(inner) };
    opened = true;
    if (whole) {
      yield* container(item as object, inner, open);
    } else {
      // Written under its own index, which its toJSON is given.
      const text = innerText({ [i]: item }, inner);
      yield { kind: "values", text: text === undefined ? "null" : text.slice(String(i).length + 4), values: [item], depth: inner };
    }
  }
  yield* endRun();
  yield { kind: "frame", text: "\n" + indent(depth) + "]" };
}

function* objectPieces(record: Record<string, unknown>, depth: number, open: Set<object>): Generator<IndentedJsonPiece, void, undefined> {
  const inner = depth + 1;
  let written = false;
  for (const key of Object.keys(record)) {
    const item = record[key];
    const lead = (written ? ",\n" : "{\n") + indent(inner);
    if (splits(item, inner)) {
      yield { kind: "frame", text: lead + JSON.stringify(key) + ": " };
      yield* container(item as object, inner, open);
      written = true;
      continue;
    }
    const text = innerText({ [key]: item }, inner);
    if (text === undefined) {
      yield { kind: "values", text: "", values: [item], depth: inner };
      continue;
    }
    yield { kind: "frame", text: lead };
    yield { kind: "values", text, values: [item], depth: inner };
    written = true;
  }
  yield { kind: "frame", text: written ? "\n" + indent(depth) + "}" : "{}" };
}
