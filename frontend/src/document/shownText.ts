// How much of a user's text (a name, a comment, a table cell) a heading, a
// hover title, a status text or a hover card shows: a long text is cut and
// ends with "…", so that laying it out (in the page, or in the system's
// tooltip above it) costs no more than a line or a few. The document and the
// fields that edit the text keep it whole.

/** The most characters of a user's text that are shown before the "…". */
export const shownTextLength = 300;

/** The text cut after `shownTextLength` characters (never inside a surrogate pair), with "…"; a shorter text as it is. */
export function shownText(text: string): string {
  if (text.length <= shownTextLength) return text;
  let end = shownTextLength;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return text.slice(0, end) + "…";
}
