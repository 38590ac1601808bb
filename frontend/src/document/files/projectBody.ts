// The body of a desktop save: the command's other arguments as one line of
// compact JSON, a line feed, then the project text. It goes to the host as a
// raw body, the string's UTF-8 bytes, which the web view writes as it sends
// them: neither side writes or reads the text again as a JSON string with
// every quote and line break escaped, and the page does not encode tens of
// megabytes itself first (slower than the web view by a third or more).

/**
 * `header` as compact JSON, "\n", then `text`. The text may come in pieces,
 * none of which ends inside a surrogate pair.
 */
export function projectSaveBody(header: Record<string, unknown>, text: string | readonly string[]): string {
  return JSON.stringify(header) + "\n" + (typeof text === "string" ? text : text.join(""));
}
