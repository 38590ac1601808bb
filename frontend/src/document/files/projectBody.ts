// The body of a desktop save: the command's other arguments as one line of
// compact JSON, a line feed, then the project text in UTF-8. The text goes to
// the host as it is, so neither side writes or reads it again as a JSON
// string with every quote and line break escaped.

const encoder = new TextEncoder();

/** `header` as compact JSON, "\n", then `text` in UTF-8, in one buffer. */
export function projectSaveBody(header: Record<string, unknown>, text: string): Uint8Array {
  const head = encoder.encode(JSON.stringify(header) + "\n");
  // A project text is mostly ASCII, one byte to a UTF-16 unit: tried first.
  let body = new Uint8Array(head.length + text.length);
  body.set(head);
  const first = encoder.encodeInto(text, body.subarray(head.length));
  let length = head.length + first.written;
  if (first.read < text.length) {
    // What is left takes at most three bytes to a unit.
    const larger = new Uint8Array(length + (text.length - first.read) * 3);
    larger.set(body.subarray(0, length));
    body = larger;
    length += encoder.encodeInto(text.slice(first.read), body.subarray(length)).written;
  }
  return body.subarray(0, length);
}
