// The bridge the desktop host places on the page (host/src/platform/gtk/
// bridge_script.cpp), run here on a window of its own whose fetch answers as
// the host does: how it reads an opened project's reply.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

const encoder = new TextEncoder();
const PROJECT_FILE = "application/vnd.vellicor.project-file";

interface Bridge {
  invoke(command: string, args: unknown): Promise<unknown>;
  begin(command: string): { send(part: Uint8Array): void; finish(last: Uint8Array): Promise<unknown>; drop(): void };
}

/** The bytes the host sends for an opened project: its path as a line of JSON, then the file. */
function hostReply(path: string, fileBytes: Uint8Array): Uint8Array {
  const head = encoder.encode(JSON.stringify({ path }) + "\n");
  const reply = new Uint8Array(head.length + fileBytes.length);
  reply.set(head);
  reply.set(fileBytes, head.length);
  return reply;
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

/** The host's bridge on a page whose every command is answered with `answer()`. */
function bridgeAnswering(answer: (url: string, init: RequestInit) => Response | Promise<Response>): Bridge {
  const source = readFileSync(new URL("../../../host/src/platform/gtk/bridge_script.cpp", import.meta.url), "utf8");
  const script = source.slice(source.indexOf('R"js(') + 5, source.indexOf(')js"'));
  const page: Record<string, unknown> = {};
  page.top = page;
  new Function("window", "fetch", script)(page, async (url: string, init: RequestInit) => answer(url, init));
  return page.__VELLICOR_HOST__ as Bridge;
}

/** The reply's bytes cut at the given offsets. */
function cut(bytes: Uint8Array, cuts: number[]): Uint8Array[] {
  const ends = [...cuts, bytes.length];
  return ends.map((end, index) => bytes.subarray(index === 0 ? 0 : ends[index - 1], end));
}

describe("the host bridge's reply for an opened project", () => {
  const path = '/home/用户/计划 "1"\n😀.vellicor';
  const texts: Array<[string, string]> = [
    ["ASCII", '{"format":"vellicor","version":1,"name":"p"}'],
    ["byte-order marks and CR LF kept", '\uFEFF\uFEFF\r\n{"format":"vellicor","version":1}\r\n'],
    ["Chinese and emoji", '{"format":"vellicor","version":1,"name":"项目 😀 \\"\\\\\\n\\ud83d\\ude00\u2028"}'],
    ["a line feed first", '\n{"format":"vellicor","version":1}'],
  ];
  it.each(texts)("is the file's text exactly with the path from the line before it: %s", async (_name, text) => {
    const bridge = bridgeAnswering(() => streamedReply([hostReply(path, encoder.encode(text))], PROJECT_FILE));
    const reply = await bridge.invoke("open_recent_project", { path });
    expect(reply).toEqual({ contents: text, path });
    expect(Object.keys(reply as object)).toEqual(["contents", "path"]);
  });

  it("reads the text whole when its pieces split an emoji, a Chinese character and the line of fields", async () => {
    const text = '{"format":"vellicor","version":1,"name":"😀项目😀"}';
    const reply = hostReply(path, encoder.encode(text));
    const pathEmoji = reply.indexOf(0xf0);
    const textEmoji = reply.indexOf(0xf0, pathEmoji + 4);
    const chinese = reply.indexOf(0xe9, textEmoji); // 项
    const pieces = cut(reply, [pathEmoji + 2, reply.indexOf(0x0a), reply.indexOf(0x0a) + 1, textEmoji + 1, textEmoji + 3, chinese + 2]);
    const bridge = bridgeAnswering(() => streamedReply(pieces, PROJECT_FILE));
    expect(await bridge.invoke("open_project", {})).toEqual({ contents: text, path });
  });

  const faults: Array<[string, Uint8Array, RegExp]> = [
    ["no line of fields", encoder.encode('{"path":"/p"}'), /has no line of fields/],
    ["a line that is not JSON", encoder.encode("{path}\n{}"), /could not be read/],
    ["bytes that are not UTF-8", hostReply("/p", new Uint8Array([0x7b, 0xed, 0xa0, 0xbd, 0x7d])), /could not be read/],
  ];
  it.each(faults)("rejects with a text when the reply has %s", async (_name, bytes, message) => {
    const bridge = bridgeAnswering(() => streamedReply([bytes], PROJECT_FILE));
    await expect(bridge.invoke("open_recent_project", { path })).rejects.toMatch(message);
  });

  it("tells a reply cut short as cut short even when the text it had so far was not UTF-8", async () => {
    const bytes = hostReply("/p", new Uint8Array([0x7b, 0xed, 0xa0, 0xbd, 0x7d]));
    const short = streamedReply([bytes], PROJECT_FILE);
    short.headers.set("Content-Length", String(bytes.length + 8));
    const bridge = bridgeAnswering(() => short);
    await expect(bridge.invoke("open_recent_project", { path })).rejects.toMatch(/was cut short/);
  });

  it("leaves the other replies as they were", async () => {
    const json = bridgeAnswering(() => streamedReply([encoder.encode('{"contents":"x","path":"/p"}')], "application/json; charset=utf-8"));
    expect(await json.invoke("open_recent_project", { path })).toEqual({ contents: "x", path: "/p" });
    const bytes = bridgeAnswering(() => streamedReply([hostReply("/p", encoder.encode("{}"))], "application/octet-stream"));
    expect(new Uint8Array((await bytes.invoke("read_image_path", {})) as ArrayBuffer)).toEqual(hostReply("/p", encoder.encode("{}")));
  });

  const marks = () => performance.getEntriesByType("mark").map((entry) => entry.name);
  it("marks the answer, all its bytes and the decoded text in the page's performance timeline, in that order", async () => {
    performance.clearMarks();
    const opened = bridgeAnswering(() => streamedReply([hostReply(path, encoder.encode(texts[0][1]))], PROJECT_FILE));
    await opened.invoke("open_project", {});
    expect(marks()).toEqual(["project reply answer", "project reply bytes", "project reply text"]);

    performance.clearMarks();
    const json = bridgeAnswering(() => streamedReply([encoder.encode("null")], "application/json; charset=utf-8"));
    await json.invoke("open_project", {});
    const broken = bridgeAnswering(() => streamedReply([encoder.encode("{path}\n{}")], PROJECT_FILE));
    await expect(broken.invoke("open_project", {})).rejects.toMatch(/could not be read/);
    expect(marks()).toEqual(["project reply answer", "project reply bytes"]);
  });
});

describe("the host bridge's reply for a service request", () => {
  const SERVICE_REPLY = "application/vnd.vellicor.service-reply";
  /** The bytes the host sends: {retryAfter, status} as a line of JSON, then the body's text. */
  const serviceReply = (fields: { retryAfter: string | null; status: number }, body: string) => {
    const head = encoder.encode(JSON.stringify(fields) + "\n");
    const text = encoder.encode(body);
    const reply = new Uint8Array(head.length + text.length);
    reply.set(head);
    reply.set(text, head.length);
    return reply;
  };

  const cases: Array<[string, string | null, number, string]> = [
    ["a JSON body", null, 200, '{"project":{"name":"项目 \\"1\\""},"document":{"nodes":[]}}'],
    ["a byte-order mark kept, a line feed first", "120", 429, "\uFEFF\n{}\r\n"],
    ["an empty body", null, 204, ""],
    ["a body with U+FFFD, an emoji and quotes in Retry-After", '"1\\2" \t', 503, "a\uFFFD\uFFFDb 😀"],
  ];
  it.each(cases)("is {body, retryAfter, status} with the body's text exactly: %s", async (_name, retryAfter, status, body) => {
    const bytes = serviceReply({ retryAfter, status }, body);
    // Pieces that split the line of fields and every character of the text.
    const pieces = cut(bytes, Array.from({ length: bytes.length - 1 }, (_, index) => index + 1));
    for (const reply of [[bytes], pieces]) {
      const bridge = bridgeAnswering(() => streamedReply(reply, SERVICE_REPLY));
      const value = await bridge.invoke("service_request", { service: "login", path: "/api/x", method: "GET" });
      expect(value).toEqual({ body, retryAfter, status });
      expect(Object.keys(value as object)).toEqual(["body", "retryAfter", "status"]);
    }
  });

  it("leaves no project marks in the page's timeline", async () => {
    performance.clearMarks();
    const bridge = bridgeAnswering(() => streamedReply([serviceReply({ retryAfter: null, status: 200 }, "{}")], SERVICE_REPLY));
    await bridge.invoke("service_request", {});
    expect(performance.getEntriesByType("mark")).toEqual([]);
  });
});

describe("the host bridge's body in parts", () => {
  /** A host that records each request (its URL after the command name, and its body's bytes) and answers through `answer`. */
  function recordingHost(answer: (query: string) => Response | Promise<Response> = (query) => (query.startsWith("?parts=") ? new Response("null") : new Response(null, { status: 204 }))) {
    const requests: Array<{ query: string; body: number[] | null }> = [];
    const bridge = bridgeAnswering(async (url, init) => {
      const query = url.slice(url.indexOf("save_project") + "save_project".length);
      requests.push({ query, body: init.body ? [...(init.body as Uint8Array)] : null });
      return answer(query);
    });
    return { bridge, requests };
  }
  const upload = (query: string) => /=([^&]+)/.exec(query)![1];

  it("sends each part at once, then the last piece with the count once every part is taken, and answers as one invoke", async () => {
    const { bridge, requests } = recordingHost();
    const command = bridge.begin("save_project");
    command.send(new Uint8Array([1, 2]));
    command.send(new Uint8Array([3]));
    expect(requests.length).toBe(2);
    expect(await command.finish(new Uint8Array([4]))).toBeNull();
    const name = upload(requests[0]!.query);
    expect(name).toMatch(/^[A-Za-z0-9-]{1,64}$/);
    expect(requests).toEqual([
      { query: `?part=${name}&index=0`, body: [1, 2] },
      { query: `?part=${name}&index=1`, body: [3] },
      { query: `?parts=${name}&count=2`, body: [4] },
    ]);
    expect(() => command.send(new Uint8Array([5]))).toThrow();
    // Another body in parts is another upload.
    const other = bridge.begin("save_project");
    await other.finish(new Uint8Array(0));
    expect(upload(requests[3]!.query)).not.toBe(name);
    expect(requests[3]!.query).toMatch(/&count=0$/);
  });

  it("runs nothing when a part was refused: the host's text rejects, and the upload is given up", async () => {
    const tooLarge = "命令内容过大：save_project > 1073741824 B";
    const { bridge, requests } = recordingHost((query) =>
      query.endsWith("&index=1") ? new Response(tooLarge, { status: 413 }) : new Response(null, { status: 204 }),
    );
    const command = bridge.begin("save_project");
    command.send(new Uint8Array([1]));
    command.send(new Uint8Array([2]));
    command.send(new Uint8Array([3]));
    await expect(command.finish(new Uint8Array([4]))).rejects.toBe(tooLarge);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(requests.map((request) => request.query.split("=")[0])).toEqual(["?part", "?part", "?part", "?drop"]);
  });

  it("gives a dropped upload up once its parts are sent, and sends nothing more for it", async () => {
    const { bridge, requests } = recordingHost();
    const command = bridge.begin("save_project");
    command.send(new Uint8Array([1]));
    command.drop();
    await new Promise((resolve) => setTimeout(resolve, 0));
    const name = upload(requests[0]!.query);
    expect(requests).toEqual([
      { query: `?part=${name}&index=0`, body: [1] },
      { query: `?drop=${name}`, body: null },
    ]);
    command.drop();
    await expect(command.finish(new Uint8Array(0))).rejects.toMatch(/already sent/);
    expect(requests.length).toBe(2);
  });
});
