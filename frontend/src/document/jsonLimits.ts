// The limits that every project text must keep so that the desktop host reads
// it as well as the page does: at most 127 nested arrays and objects, strings
// that UTF-8 can hold (no unpaired surrogates) and numbers that a double holds.
// Text is scanned without recursion, and the walks over values nest their
// calls no deeper than the limit they check, so no nesting depth can exhaust
// the call stack.
import { invalidJsonMessage, jsonTooDeepMessage, numberOutOfRangeMessage, unpairedSurrogateMessage } from "./messages";

/** The deepest nesting of arrays and objects in a project text (the outermost counts as one). */
export const maxJsonDepth = 127;

const leadingByteOrderMarks = /^\uFEFF+/;
const loneSurrogate = /[\uD800-\uDFFF]/u;
const anySurrogate = /[\uD800-\uDFFF]/;

/**
 * Whether a parsed string of the JSON text may hold an unpaired surrogate;
 * when not, the strings need no look. Only a \u escape of a surrogate or a
 * raw unpaired surrogate in the text can give one: a raw pair can stand only
 * inside one string or key, and stays a pair there.
 */
function mayGiveLoneSurrogate(text: string): boolean {
  return hasSurrogateEscape(text) || !isWellFormed(text);
}

// `isWellFormed` answers at once for a text that holds no character beyond
// Latin-1, where a pattern would look at every one; an engine without it
// takes any raw surrogate, paired or not, as a reason to look.
function isWellFormed(text: string): boolean {
  const check = (text as { isWellFormed?: () => boolean }).isWellFormed;
  return typeof check === "function" ? check.call(text) : !anySurrogate.test(text);
}

const quote = 0x22;
const backslash = 0x5c;
const openBracket = 0x5b;
const closeBracket = 0x5d;
const openBrace = 0x7b;
const closeBrace = 0x7d;

/** Whether the arrays and objects of a JSON text nest deeper than `limit` (strings are skipped). */
export function textNestsDeeperThan(text: string, limit: number): boolean {
  let depth = 0;
  const length = text.length;
  for (let i = 0; i < length; i++) {
    const code = text.charCodeAt(i);
    if (code === quote) {
      for (i++; i < length; i++) {
        const inner = text.charCodeAt(i);
        if (inner === backslash) i++;
        else if (inner === quote) break;
      }
    } else if (code === openBracket || code === openBrace) {
      if (++depth > limit) return true;
    } else if (code === closeBracket || code === closeBrace) {
      depth--;
    }
  }
  return false;
}

/** The nesting depth of a value's arrays and objects (a scalar has 0), counted up to `limit` + 1. */
export function valueDepth(value: unknown, limit: number): number {
  return isContainer(value) ? depthFrom(value, 1, limit) : 0;
}

function isContainer(value: unknown): value is object {
  return value !== null && typeof value === "object";
}

// The depth of a container that sits at `depth`; no call goes past `limit` + 1.
function depthFrom(value: object, depth: number, limit: number): number {
  if (depth > limit) return depth;
  let deepest = depth;
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const item: unknown = value[i];
      if (isContainer(item) && (deepest = Math.max(deepest, depthFrom(item, depth + 1, limit))) > limit) return deepest;
    }
  } else if (hasPlainPrototype(value)) {
    // for…in reaches exactly the own enumerable keys here, without the array
    // that Object.values makes for every object.
    for (const key in value) {
      const item = (value as Record<string, unknown>)[key];
      if (isContainer(item) && (deepest = Math.max(deepest, depthFrom(item, depth + 1, limit))) > limit) return deepest;
    }
  } else {
    const items = Object.values(value);
    for (let i = 0; i < items.length; i++) {
      const item = items[i];
      if (isContainer(item) && (deepest = Math.max(deepest, depthFrom(item, depth + 1, limit))) > limit) return deepest;
    }
  }
  return deepest;
}

// An object whose prototype is Object.prototype or none: for…in over it gives
// its own enumerable keys alone.
function hasPlainPrototype(value: object): boolean {
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/**
 * The first value in a walk of `value` (in document order) that a project file
 * cannot hold, as its message: nesting deeper than `maxJsonDepth`, a number
 * that is not finite, or, when `strings` is set, an unpaired surrogate in a
 * key or string. Undefined when there is none.
 */
export function unwritableValueMessage(value: unknown, strings = true): string | undefined {
  return firstUnwritable(value, strings, 0);
}

// The walk nests one call per level of arrays and objects and stops at the
// level past the limit, so the call stack holds at most `maxJsonDepth` + 1 of
// them. Keys come before their values, as in the text.
function firstUnwritable(value: unknown, strings: boolean, depth: number): string | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? undefined : numberOutOfRangeMessage;
  if (typeof value === "string") return strings && loneSurrogate.test(value) ? unpairedSurrogateMessage : undefined;
  if (value === null || typeof value !== "object") return undefined;
  if (depth + 1 > maxJsonDepth) return jsonTooDeepMessage;
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const message = firstUnwritable(value[i], strings, depth + 1);
      if (message !== undefined) return message;
    }
    return undefined;
  }
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record);
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i]!;
    if (strings && loneSurrogate.test(key)) return unpairedSurrogateMessage;
    const message = firstUnwritable(record[key], strings, depth + 1);
    if (message !== undefined) return message;
  }
  return undefined;
}

/**
 * Whether `text`, the text `JSON.stringify` wrote of `value`, reads back as
 * an equal value that `readProjectJson` accepts: only null, booleans, finite
 * numbers (not -0), strings, arrays without holes and plain objects, nesting
 * no deeper than `maxJsonDepth`, and no escaped surrogate in the text (the
 * writer escapes every unpaired one). Anything else (undefined, functions,
 * other prototypes, values past the file limits) answers false, and only
 * reading the text itself can tell what it gives. `depth` is the number of
 * arrays and objects around `value` in a larger text that `text` is a piece of.
 */
export function readsBackUnchanged(value: unknown, text: string, depth = 0): boolean {
  if (hasSurrogateEscape(text)) return false;
  return readsBackAt(value, depth);
}

const upperHalfDigit = /^[89a-fA-F]$/;

/**
 * Whether the text holds an escape that may be a surrogate's: a backslash,
 * "u", "d" or "D", then 8 to f. It looks only where "\u" is, which most project
 * texts hold nowhere, instead of matching a pattern at every character.
 */
export function hasSurrogateEscape(text: string): boolean {
  for (let at = text.indexOf("\\u"); at !== -1; at = text.indexOf("\\u", at + 1)) {
    const lead = text.charCodeAt(at + 2);
    if ((lead === 0x64 || lead === 0x44) && upperHalfDigit.test(text.charAt(at + 3))) return true;
  }
  return false;
}

// Whether `value`, inside `depth` arrays and objects, is made of plain JSON
// alone; the calls nest no deeper than `maxJsonDepth` + 1.
function readsBackAt(value: unknown, depth: number): boolean {
  switch (typeof value) {
    case "boolean":
    case "string":
      return true;
    case "number":
      return Number.isFinite(value) && !Object.is(value, -0);
    case "object": {
      if (value === null) return true;
      if (depth + 1 > maxJsonDepth) return false;
      const prototype: unknown = Object.getPrototypeOf(value);
      if (Array.isArray(value)) {
        if (prototype !== Array.prototype) return false;
        for (let i = 0; i < value.length; i++) if (!readsBackAt(value[i], depth + 1)) return false;
        return true;
      }
      if (prototype !== Object.prototype) return false;
      // for…in reaches exactly the own enumerable keys of a plain object.
      for (const key in value) if (!readsBackAt((value as Record<string, unknown>)[key], depth + 1)) return false;
      return true;
    }
    default:
      return false;
  }
}

/**
 * Reads a project text the way the desktop host does: any number of leading
 * byte-order marks, then exactly one JSON value with JSON white space around
 * it. Throws one message: nesting past the limit, invalid JSON, an unpaired
 * surrogate, or a number beyond the range of a double.
 */
export function readProjectJson(text: string): unknown {
  const rest = text.replace(leadingByteOrderMarks, "");
  let value: unknown;
  try {
    value = JSON.parse(rest);
  } catch {
    // A parser may run out of stack on deep nesting, or stop at a fault
    // beyond the nesting limit: either way the depth is the fault to name.
    throw new Error(textNestsDeeperThan(rest, maxJsonDepth) ? jsonTooDeepMessage : invalidJsonMessage);
  }
  const message = unwritableValueMessage(value, mayGiveLoneSurrogate(rest));
  if (message !== undefined) throw new Error(message);
  return value;
}
