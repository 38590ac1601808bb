// The searched text around a hit: up to 16 code units before the match and
// 36 after it, with an ellipsis where the text goes on, the match marked.
import { shownText, type SearchHit } from "../../document";

const before = 16;
const after = 36;

export function SearchExcerpt({ hit }: { hit: SearchHit }) {
  const { text, offset, length } = hit;
  const start = Math.max(0, offset - before);
  const end = Math.min(text.length, offset + length + after);
  return (
    <span className="search-result-text" title={shownText(text)}>
      {start > 0 && "…"}
      {text.slice(start, offset)}
      <mark>{text.slice(offset, offset + length)}</mark>
      {text.slice(offset + length, end)}
      {end < text.length && "…"}
    </span>
  );
}
