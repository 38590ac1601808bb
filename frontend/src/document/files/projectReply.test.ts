import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { projectFileReplyOf } from "./projectReply";

const encoder = new TextEncoder();

/** The bytes the host sends for an opened project: its path as a line of JSON, then the file. */
function hostReply(path: string, fileBytes: Uint8Array): Uint8Array {
  const head = encoder.encode(JSON.stringify({ path }) + "\n");
  const reply = new Uint8Array(head.length + fileBytes.length);
  reply.set(head);
  reply.set(fileBytes, head.length);
  return reply;
}

/** The page's bridge as the host places it, on a window of its own whose fetch answers with `answer`. */
function bridgeWith(answer: () => Response): { invoke(command: string, args: unknown): Promise<unknown> } {
  const source = readFileSync(new URL("../../../../host/src/platform/gtk/bridge_script.cpp", import.meta.url), "utf8");
  const script = source.slice(source.indexOf('R"js(') + 5, source.indexOf(')js"'));
  const page: Record<string, unknown> = {};
  page.top = page;
  new Function("window", "fetch", script)(page, async () => answer());
  return page.__VELLICOR_HOST__ as { invoke(command: string, args: unknown): Promise<unknown> };
}

/** A reply streamed in the given pieces, as the web view hands it over. */
function streamedReply(pieces: Uint8Array[], type: string): Response {
  const length = pieces.reduce((sum, piece) => sum + piece.length, 0);
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const piece of pieces) controller.enqueue(piece);
      controller.close();
    },
  });
  return new Response(body, { headers: { "Content-Type": type, "Content-Length": String(length) } });
}

describe("projectFileReplyOf", () => {
  const path = "/home/用户/计划 \"1\"\n😀.vellicor";
  const texts: Array<[string, string]> = [
    ["ASCII", '{"format":"vellicor","version":1,"name":"p"}'],
    ["byte-order marks and CR LF kept", '\uFEFF\uFEFF\r\n{"format":"vellicor","version":1}\r\n'],
    ["Chinese and emoji", '{"format":"vellicor","version":1,"name":"项目 😀 \\"\\\\\\n\\ud83d\\ude00"}'],
    ["a line feed first", '\n{"format":"vellicor","version":1}'],
    ["empty", ""],
  ];
  it.each(texts)("gives the file's text exactly and the path from the line before it: %s", (_name, text) => {
    const reply = hostReply(path, encoder.encode(text));
    expect(projectFileReplyOf(reply.buffer as ArrayBuffer)).toEqual({ path, contents: text });
    expect(projectFileReplyOf(new Uint8Array(reply.buffer, 0, reply.length))).toEqual({ path, contents: text });
  });

  it("takes a reply of fields as JSON as it is", () => {
    const reply = { path, contents: "\uFEFF{}" };
    expect(projectFileReplyOf(reply)).toBe(reply);
  });

  const faults: Array<[string, Uint8Array, RegExp]> = [
    ["no line feed", encoder.encode('{"path":"/p"}'), /no line of fields/],
    ["no path", encoder.encode('{"file":"/p"}\n{}'), /names no path/],
    ["a head that is not JSON", encoder.encode("{path}\n{}"), /JSON/],
    ["bytes that are not UTF-8", hostReply("/p", new Uint8Array([0x7b, 0xed, 0xa0, 0xbd, 0x7d])), /./],
  ];
  it.each(faults)("refuses a reply with %s", (_name, bytes, message) => {
    expect(() => projectFileReplyOf(bytes.buffer as ArrayBuffer)).toThrow(message);
  });

  it("reads the text whole when the bridge gets it in pieces that split an emoji and a Chinese character", async () => {
    const text = '{"format":"vellicor","version":1,"name":"😀项目😀"}';
    const reply = hostReply(path, encoder.encode(text));
    const emoji = reply.indexOf(0xf0);
    const chinese = reply.indexOf(0xe9);
    // Cut inside the path's emoji, just after the line feed, inside the text's first emoji and inside 项.
    const cuts = [reply.indexOf(0xf0) + 2, reply.indexOf(0x0a) + 1, reply.indexOf(0xf0, emoji + 4) + 1, chinese + 1, reply.length];
    const pieces = cuts.map((cut, index) => reply.subarray(index === 0 ? 0 : cuts[index - 1], cut));
    const bridge = bridgeWith(() => streamedReply(pieces, "application/vnd.vellicor.project-file"));
    const received = await bridge.invoke("open_recent_project", { path });
    expect(received).toBeInstanceOf(ArrayBuffer);
    expect(projectFileReplyOf(received as ArrayBuffer)).toEqual({ path, contents: text });
  });

  it("leaves the bridge's other replies as they were", async () => {
    const json = bridgeWith(() => streamedReply([encoder.encode('{"contents":"x","path":"/p"}')], "application/json; charset=utf-8"));
    expect(await json.invoke("open_recent_project", { path })).toEqual({ contents: "x", path: "/p" });
  });
});
