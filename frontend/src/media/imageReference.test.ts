import { describe, expect, it } from "vitest";
import { classifyLinkTarget, imageMimeType, imagePathMessage, imagePathSchema, imageReferenceSchema } from "./imageReference";

describe("classifyLinkTarget", () => {
  it.each([
    ["  C:\\a.png  ", { kind: "file", value: "C:\\a.png" }],
    ["c:/pics/a.png", { kind: "file", value: "c:/pics/a.png" }],
    ["\\\\server\\share\\a.png", { kind: "file", value: "\\\\server\\share\\a.png" }],
    ["/home/a.png", { kind: "file", value: "/home/a.png" }],
    ["images/a.png", { kind: "file", value: "images/a.png" }],
    ["example.com/a.png", { kind: "file", value: "example.com/a.png" }],
    ["HTTPS://Example.com", { kind: "web", value: "https://example.com/" }],
    ["mailto:someone@example.com", { kind: "web", value: "mailto:someone@example.com" }],
    ["file:///C:/a.png", { kind: "file", value: "file:///C:/a.png" }],
    ["https://user@example.com/a.png", undefined],
    ["https://:secret@example.com/a.png", undefined],
    ["file:///C:/a.png#x", undefined],
    ["file:///C:/a.png?x=1", undefined],
    ["ftp://example.com/a.png", undefined],
    ["c:a.png", undefined],
    ["data:image/png;base64,AAAA", undefined],
    ["a\tb.png", undefined],
    ["", undefined],
    ["   ", undefined],
    ["http://exa mple.com", undefined],
  ])("%j", (text, expected) => {
    expect(classifyLinkTarget(text)).toEqual(expected);
  });
});

describe("imagePathSchema", () => {
  it("keeps the trimmed path and accepts files and http(s) addresses", () => {
    expect(imagePathSchema.parse(" a.png ")).toBe("a.png");
    expect(imagePathSchema.parse("https://example.com/a.png")).toBe("https://example.com/a.png");
  });

  it("refuses a mail address with its message, and the empty text with the minimum-length issue only", () => {
    const mail = imagePathSchema.safeParse("mailto:a@example.com");
    expect(mail.error?.issues.map((issue) => issue.message)).toEqual([imagePathMessage]);
    const empty = imagePathSchema.safeParse("  ");
    expect(empty.error?.issues).toHaveLength(1);
    expect(empty.error?.issues[0].code).toBe("too_small");
  });
});

describe("imageReferenceSchema", () => {
  const embedded = { mode: "embedded", name: "a.png", mimeType: "image/png", data: "iVBORw==" };
  it.each([
    [{ mode: "link", path: " C:\\a.png " }, { mode: "link", path: "C:\\a.png" }],
    [{ ...embedded, path: " a.png" }, { ...embedded, path: "a.png" }],
    [embedded, embedded],
  ])("accepts %j", (value, expected) => {
    const parsed = imageReferenceSchema.parse(value);
    expect(parsed).toEqual(expected);
    expect(Object.keys(parsed)).toEqual(Object.keys(expected));
  });

  it.each([
    { ...embedded, data: "" },
    { ...embedded, data: "abc" },
    { ...embedded, data: "ab==cd==" },
    { ...embedded, data: "ab c" },
    { ...embedded, mimeType: "image/tiff" },
    { mode: "link", path: "a.png", name: "x" },
    { mode: "url", path: "a.png" },
    { mode: "link", path: null },
    { ...embedded, name: undefined },
  ])("refuses %j", (value) => {
    expect(imageReferenceSchema.safeParse(value).success).toBe(false);
  });
});

describe("imageMimeType", () => {
  it.each([
    ["photo.JPG", undefined, "image/jpeg"],
    ["x.tiff", undefined, undefined],
    ["x.bin", "image/png", "image/png"],
    ["x.png", "image/tiff", "image/png"],
    ["archive.tar.gz", undefined, undefined],
    ["png", undefined, "image/png"],
  ])("%j %j", (name, declared, expected) => {
    expect(imageMimeType(name, declared)).toBe(expected);
  });
});
