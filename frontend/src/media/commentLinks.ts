// The link syntax of a comment's note: markdown links "[label](target)" and
// bare addresses, split into plain and link segments. The scan looks at each
// character a bounded number of times, so no note makes it slow.
import { classifyLinkTarget, type LinkTarget } from "./imageReference";

export interface CommentSegment {
  text: string;
  /** Present on link segments only. */
  link?: LinkTarget;
}

const bareSchemes = ["http://", "https://", "file://", "mailto:"];

/** Characters that end a bare address: white space, "<", ">", the double quote and full-width marks. */
const bareStops = new Set([
  "\t", "\n", "\v", "\f", "\r", " ", "\u00a0", "\u1680",
  "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
  "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff",
  "<", ">", '"', "，", "。", "！", "？", "；", "、",
]);

/** Punctuation a bare address does not end with: it belongs to the text after it. */
const trailingPunctuation = new Set([".", ",", "!", ";", ":", ")"]);

/**
 * For every index, the first index at or after it whose character is in the
 * set (the text's length when none is); one pass from the end.
 */
function nextStops(text: string, stops: (character: string) => boolean): Int32Array {
  const next = new Int32Array(text.length + 1);
  next[text.length] = text.length;
  for (let index = text.length - 1; index >= 0; index -= 1) next[index] = stops(text[index]) ? index : next[index + 1];
  return next;
}

const lineBreak = (character: string) => character === "\r" || character === "\n";

interface Match {
  start: number;
  /** The whole match's end. */
  end: number;
  text: string;
  candidate: string;
  /** Where the text after an accepted link begins. */
  linkEnd: number;
}

export function splitCommentLinks(text: string): CommentSegment[] {
  const segments: CommentSegment[] = [];
  if (text === "") return segments;
  const labelEnd = nextStops(text, (c) => c === "]" || lineBreak(c));
  const angleEnd = nextStops(text, (c) => c === ">" || lineBreak(c));
  const targetEnd = nextStops(text, (c) => c === ")" || lineBreak(c));
  const bareEnd = nextStops(text, (c) => bareStops.has(c));

  const markdownAt = (start: number): Match | undefined => {
    if (text[start] !== "[") return undefined;
    const close = labelEnd[start + 1];
    if (close === start + 1 || text[close] !== "]" || text[close + 1] !== "(") return undefined;
    const label = text.slice(start + 1, close);
    const open = close + 2;
    if (text[open] === "<") {
      const angle = angleEnd[open + 1];
      if (angle > open + 1 && text[angle] === ">" && text[angle + 1] === ")") {
        const end = angle + 2;
        return { start, end, text: label, candidate: text.slice(open + 1, angle), linkEnd: end };
      }
    }
    const paren = targetEnd[open];
    if (paren === open || text[paren] !== ")") return undefined;
    const end = paren + 1;
    return { start, end, text: label, candidate: text.slice(open, paren), linkEnd: end };
  };

  const bareAt = (start: number): Match | undefined => {
    const head = text.slice(start, start + 8).toLowerCase();
    const scheme = bareSchemes.find((prefix) => head.startsWith(prefix));
    if (!scheme) return undefined;
    const end = bareEnd[start + scheme.length];
    if (end === start + scheme.length) return undefined;
    let kept = end;
    while (kept > start && trailingPunctuation.has(text[kept - 1])) kept -= 1;
    const candidate = text.slice(start, kept);
    return { start, end, text: candidate, candidate, linkEnd: start + candidate.length };
  };

  let plainStart = 0;
  let index = 0;
  while (index < text.length) {
    const match = markdownAt(index) ?? bareAt(index);
    if (!match) {
      index += 1;
      continue;
    }
    const link = classifyLinkTarget(match.candidate);
    if (link) {
      if (match.start > plainStart) segments.push({ text: text.slice(plainStart, match.start) });
      segments.push({ text: match.text, link });
      plainStart = match.linkEnd;
    }
    index = match.end;
  }
  if (plainStart < text.length) segments.push({ text: text.slice(plainStart) });
  return segments;
}
