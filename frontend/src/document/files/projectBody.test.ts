import { describe, expect, it } from "vitest";
import { projectSaveBody } from "./projectBody";

const decoder = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });

describe("projectSaveBody", () => {
  const texts: Array<[string, string]> = [
    ["ASCII", '{\n  "name": "Plan \\"A\\""\n}'],
    ["empty", ""],
    ["Chinese from the start", "计划项目".repeat(50)],
    ["non-ASCII only near the end", "x".repeat(1000) + "节点 ü"],
    ["a pair split across the first buffer's end", "ab😀".repeat(3) + "😀".repeat(10)],
    ["a byte-order mark and a line feed first", "\uFEFF\n{}"],
  ];
  it.each(texts)("carries the header line and then the text unchanged: %s", (_name, text) => {
    const header = { path: "/home/u/计划\n1.vellicor" };
    const body = projectSaveBody(header, text);
    const decoded = decoder.decode(body);
    const line = decoded.indexOf("\n");
    expect(JSON.parse(decoded.slice(0, line))).toEqual(header);
    expect(decoded.slice(line + 1)).toBe(text);
    expect(body.byteLength).toBe(new TextEncoder().encode(JSON.stringify(header) + "\n" + text).byteLength);
  });

  it.each(texts)("carries a text given in pieces as the same bytes as the whole text: %s", (_name, text) => {
    const header = { filename: "a.vellicor" };
    // Cut between code points, as pieces of JSON text always are.
    const points = [...text];
    const cuts = [0, 1, 2, Math.floor(points.length / 2), points.length - 1, points.length].filter((at, index, all) => at >= 0 && at <= points.length && all.indexOf(at) === index);
    const pieces = cuts.slice(1).map((end, index) => points.slice(cuts[index], end).join(""));
    expect(pieces.join("")).toBe(text);
    expect(projectSaveBody(header, ["", ...pieces, ""])).toEqual(projectSaveBody(header, text));
  });
});
