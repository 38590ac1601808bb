import { describe, expect, it } from "vitest";
import { projectBodyInParts, projectSaveBody } from "./projectBody";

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

describe("projectBodyInParts", () => {
  /** A command in parts that records what it is given. */
  function recorder() {
    const sent: Uint8Array[] = [];
    const steps: string[] = [];
    const command = {
      send: (part: Uint8Array) => {
        steps.push("part");
        sent.push(part);
      },
      finish: async (last: Uint8Array) => {
        steps.push("finish");
        sent.push(last);
        return "answer";
      },
      drop: () => void steps.push("drop"),
    };
    const joined = () => {
      const body = new Uint8Array(sent.reduce((sum, part) => sum + part.byteLength, 0));
      sent.reduce((at, part) => (body.set(part, at), at + part.byteLength), 0);
      return body;
    };
    return { command, sent, steps, joined };
  }

  it("sends a part whenever the pieces reach its size and the rest once the text is written; joined, they are the one body", async () => {
    const header = { path: "/home/u/计划.vellicor" };
    const pieces = ["{\n", '  "name": "计划 😀",', "\n  ", '"nodes": []', "\n}"];
    const { command, sent, steps, joined } = recorder();
    const body = projectBodyInParts(command, header, 10);
    for (const piece of pieces) body.add(piece);
    body.written();
    expect(await body.finish()).toBe("answer");
    expect(steps).toEqual(["part", "part", "part", "finish"]);
    expect(sent.at(-1)!.byteLength).toBe(0);
    expect(joined()).toEqual(projectSaveBody(header, pieces));
  });

  it("sends nothing before a part is full; a text shorter than a part goes with the last piece, header first", async () => {
    const { command, steps, joined } = recorder();
    const body = projectBodyInParts(command, { path: "/a" });
    body.add("{}");
    expect(steps).toEqual([]);
    await body.finish();
    expect(steps).toEqual(["finish"]);
    expect(joined()).toEqual(projectSaveBody({ path: "/a" }, "{}"));
  });

  it("gives the parts up when dropped", () => {
    const { command, steps } = recorder();
    const body = projectBodyInParts(command, { path: "/a" }, 1);
    body.add("{");
    body.drop();
    expect(steps).toEqual(["part", "drop"]);
  });
});
