import { describe, expect, it } from "vitest";
import { splitCommentLinks, type CommentSegment } from "./commentLinks";

const plain = (text: string): CommentSegment => ({ text });
const web = (text: string, value = text): CommentSegment => ({ text, link: { kind: "web", value } });
const file = (text: string, value: string): CommentSegment => ({ text, link: { kind: "file", value } });

describe("splitCommentLinks", () => {
  const cases: [string, string, CommentSegment[]][] = [
    ["empty text", "", []],
    ["text without links", "just words", [plain("just words")]],
    ["markdown link between words", "a [b](https://example.com/x) c", [plain("a "), web("b", "https://example.com/x"), plain(" c")]],
    ["bare link before a closing bracket and full stop", "(see https://example.com/a).", [plain("(see "), web("https://example.com/a"), plain(").")]],
    ["trailing punctuation run", "go http://example.com/!;:,", [plain("go "), web("http://example.com/"), plain("!;:,")]],
    ["Chinese punctuation ends a bare link", "访问https://example.com/a，谢谢", [plain("访问"), web("https://example.com/a"), plain("，谢谢")]],
    ["full-width marks and quotes end it", "x https://a.com/b。y \"https://c.com/\"", [plain("x "), web("https://a.com/b"), plain("。y \""), web("https://c.com/"), plain('"')]],
    ["markdown target with blanks", "[Report](C:\\Docs\\report 1.pdf)", [file("Report", "C:\\Docs\\report 1.pdf")]],
    ["angle-bracket target", "[x](<./a b.png>)", [file("x", "./a b.png")]],
    ["refused markdown stays plain, and its address is not found alone", "[bad](data:x) [y](data:https://e.com/)", [plain("[bad](data:x) [y](data:https://e.com/)")]],
    ["bare mailto", "write mailto:a@b.org.", [plain("write "), web("mailto:a@b.org"), plain(".")]],
    ["upper-case scheme is normalised", "HTTPS://Example.COM", [web("HTTPS://Example.COM", "https://example.com/")]],
    ["a bare drive path is prose", "C:\\pics\\a.png here", [plain("C:\\pics\\a.png here")]],
    ["drive-relative markdown target is refused", "[p](c:a.png)", [plain("[p](c:a.png)")]],
    ["file URL with a fragment is refused", "file:///C:/a.png#x and file:///C:/b.png", [plain("file:///C:/a.png#x and "), file("file:///C:/b.png", "file:///C:/b.png")]],
    ["label across a line break is no markdown link", "[a\nb](https://e.com/)", [plain("[a\nb]("), web("https://e.com/"), plain(")")]],
    ["markdown is tried before bare at one position", "[https://a.com/](https://b.com/)", [web("https://a.com/", "https://b.com/")]],
    ["credentials are refused", "https://u@example.com ok", [plain("https://u@example.com ok")]],
    ["a scheme alone is no link", "http://.", [plain("http://.")]],
    ["unclosed angle target falls back to the plain target", "[x](<a.png)", [file("x", "<a.png")]],
  ];

  it.each(cases)("%s", (_name, text, expected) => {
    expect(splitCommentLinks(text)).toEqual(expected);
  });

  it("keeps every character of the note in order", () => {
    const text = "a [b](https://e.com/) c http://x.org/). [bad](ftp://x) d";
    const shown = splitCommentLinks(text).map((segment) => segment.text);
    expect(shown).toEqual(["a ", "b", " c ", "http://x.org/", "). [bad](ftp://x) d"]);
  });

  // Patterns that make a backtracking matcher look at the rest of the note
  // again from each position; the scan passes each character a few times.
  it.each([
    ["open brackets", "[".repeat(200_000)],
    ["labels without a target", "[a]".repeat(100_000)],
    ["targets that never close", "[a](" + "(".repeat(200_000)],
    ["angle targets that never close", "[a](<" + "<".repeat(200_000)],
    ["bare links of punctuation", "http://" + ".".repeat(200_000) + "x"],
    ["schemes without a body", "http:// ".repeat(50_000)],
  ])("splits a long note of %s in one pass", (_name, text) => {
    const segments = splitCommentLinks(text);
    expect(segments.map((segment) => segment.text).join("").length).toBeLessThanOrEqual(text.length);
  });
});
