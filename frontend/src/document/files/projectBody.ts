// The body of a desktop save: the command's other arguments as one line of
// compact JSON, a line feed, then the project text in UTF-8. The text goes to
// the host as it is, so neither side writes or reads it again as a JSON
// string with every quote and line break escaped.
import type { CommandInParts } from "../../host/bridge";
import type { PieceSink } from "../saveCheck";

const encoder = new TextEncoder();

/**
 * `header` as compact JSON, "\n", then `text` in UTF-8, in one buffer. The
 * text may come in pieces, none of which ends inside a surrogate pair.
 */
export function projectSaveBody(header: Record<string, unknown>, text: string | readonly string[]): Uint8Array {
  return encodedPieces(headerLine(header), typeof text === "string" ? [text] : text);
}

function headerLine(header: Record<string, unknown>): Uint8Array {
  return encoder.encode(JSON.stringify(header) + "\n");
}

// `head`, then the pieces in UTF-8, in one buffer.
function encodedPieces(head: Uint8Array, pieces: readonly string[]): Uint8Array {
  let units = 0;
  for (const piece of pieces) units += piece.length;
  // A project text is mostly ASCII, one byte to a UTF-16 unit: tried first.
  let body = new Uint8Array(head.length + units);
  body.set(head);
  let length = head.length;
  for (const piece of pieces) {
    const first = encoder.encodeInto(piece, body.subarray(length));
    length += first.written;
    units -= first.read;
    if (first.read < piece.length) {
      // What is left takes at most three bytes to a unit.
      const larger = new Uint8Array(length + units * 3);
      larger.set(body.subarray(0, length));
      body = larger;
      const rest = piece.length - first.read;
      length += encoder.encodeInto(piece.slice(first.read), body.subarray(length)).written;
      units -= rest;
    }
  }
  return body.subarray(0, length);
}

/** About how many UTF-16 units of the text go into one part of a body sent in parts. */
export const bodyPartUnits = 1 << 21;

/**
 * A project save's body being sent in parts: `add` each piece of the text in
 * order, `written` after the last, then `finish` or `drop`.
 */
export interface ProjectBodyParts extends PieceSink {
  add(piece: string): void;
  /** The text is whole: what is left of it goes at once, ahead of `finish`. */
  written(): void;
  /** Sends what is left and runs the command; its answer. */
  finish(): Promise<unknown>;
  drop(): void;
}

/**
 * The bytes of `projectSaveBody(header, pieces)` sent through `command` in
 * parts of about `partUnits` units of text as the pieces come, so that they
 * cross to the host while the page writes and checks the rest. The pieces
 * are copied into a part's bytes when it is sent and not kept. None of them
 * may end inside a surrogate pair.
 */
export function projectBodyInParts(command: CommandInParts, header: Record<string, unknown>, partUnits = bodyPartUnits): ProjectBodyParts {
  let head: Uint8Array = headerLine(header);
  let pieces: string[] = [];
  let units = 0;
  const take = (): Uint8Array => {
    const bytes = encodedPieces(head, pieces);
    head = new Uint8Array(0);
    pieces = [];
    units = 0;
    return bytes;
  };
  return {
    add(piece) {
      pieces.push(piece);
      units += piece.length;
      if (units >= partUnits) command.send(take());
    },
    written: () => {
      if (units > 0) command.send(take());
    },
    finish: () => command.finish(take()),
    drop: () => {
      pieces = [];
      command.drop();
    },
  };
}
