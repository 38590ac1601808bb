// The limits that every project text must keep so that the desktop host reads
// it as well as the page does: at most 127 nested arrays and objects, strings
// that UTF-8 can hold (no unpaired surrogates) and numbers that a double holds.
// Text is read and values are walked without recursion, so no nesting depth
// can exhaust the call stack.
import { invalidJsonMessage, jsonTooDeepMessage, numberOutOfRangeMessage, unpairedSurrogateMessage } from "./messages";

/** The deepest nesting of arrays and objects in a project text (the outermost counts as one). */
export const maxJsonDepth = 127;

const leadingByteOrderMarks = /^\uFEFF+/;
const loneSurrogate = /[\uD800-\uDFFF]/u;
// Superset hints: a surrogate escape or raw surrogate; an exponent of three or
// more digits or a very long run of digits (the only ways to overflow a double).
const surrogateHint = /\\u[dD][89a-fA-F]|[\uD800-\uDFFF]/;
const overflowHint = /[eE][+-]?\d{3}|\d{200}/;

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
  let deepest = 0;
  const pending: { value: unknown; depth: number }[] = [{ value, depth: 0 }];
  while (pending.length > 0) {
    const { value: current, depth } = pending.pop()!;
    if (current === null || typeof current !== "object") continue;
    if (depth + 1 > deepest) {
      deepest = depth + 1;
      if (deepest > limit) return deepest;
    }
    for (const item of Array.isArray(current) ? current : Object.values(current)) {
      if (item !== null && typeof item === "object") pending.push({ value: item, depth: depth + 1 });
    }
  }
  return deepest;
}

/**
 * The first value in a walk of `value` (depth first, in key order) that a
 * project file cannot hold, as its message: nesting deeper than `depthLimit`,
 * an unpaired surrogate in a key or string, or a number that is not finite.
 * Undefined when there is none.
 */
export function unwritableValueMessage(value: unknown, depthLimit = maxJsonDepth): string | undefined {
  const pending: { value: unknown; depth: number }[] = [{ value, depth: 0 }];
  while (pending.length > 0) {
    const { value: current, depth } = pending.pop()!;
    if (typeof current === "string") {
      if (loneSurrogate.test(current)) return unpairedSurrogateMessage;
    } else if (typeof current === "number") {
      if (!Number.isFinite(current)) return numberOutOfRangeMessage;
    } else if (current !== null && typeof current === "object") {
      if (depth + 1 > depthLimit) return jsonTooDeepMessage;
      const children: { value: unknown; depth: number }[] = [];
      if (Array.isArray(current)) {
        for (const item of current) children.push({ value: item, depth: depth + 1 });
      } else {
        for (const [key, item] of Object.entries(current)) {
          children.push({ value: key, depth: depth + 1 }, { value: item, depth: depth + 1 });
        }
      }
      for (let i = children.length - 1; i >= 0; i--) pending.push(children[i]!);
    }
  }
  return undefined;
}

/**
 * Reads a project text the way the desktop host does: any number of leading
 * byte-order marks, then exactly one JSON value with JSON white space around
 * it. Throws one message: nesting past the limit, invalid JSON, an unpaired
 * surrogate, or a number beyond the range of a double.
 */
export function readProjectJson(text: string): unknown {
  const rest = text.replace(leadingByteOrderMarks, "");
  if (textNestsDeeperThan(rest, maxJsonDepth)) throw new Error(jsonTooDeepMessage);
  let value: unknown;
  try {
    value = JSON.parse(rest);
  } catch {
    throw new Error(invalidJsonMessage);
  }
  if (surrogateHint.test(rest) || overflowHint.test(rest)) {
    const message = unwritableValueMessage(value);
    if (message !== undefined) throw new Error(message);
  }
  return value;
}
