// The body of a desktop save: the command's other arguments as one line of
// compact JSON, a line feed, then the project text in UTF-8. The text goes to
// the host as it is, so neither side writes or reads it again as a JSON
// string with every quote and line break escaped.

const encoder = new TextEncoder();

/**
 * `header` as compact JSON, "\n", then `text` in UTF-8, in one buffer. The
 * text may come in pieces, none of which ends inside a surrogate pair.
 */
export function projectSaveBody(header: Record<string, unknown>, text: string | readonly string[]): Uint8Array {
  const pieces = typeof text === "string" ? [text] : text;
  const head = encoder.encode(JSON.stringify(header) + "\n");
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
