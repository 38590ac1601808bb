import { describe, expect, it } from "vitest";
import {
  TelemetryClient,
  batchMaxBytes,
  eventSize,
  telemetryMaxAge,
  telemetryTrimTarget,
  type ClientEnvironment,
  type ServiceResponse,
  type TelemetryStore,
  utf8Length,
} from "./client";
import { newUuid, type TelemetryEvent } from "./vocabulary";

const installation = "0b9f1c2e-8d4a-4c6b-9e2f-1a2b3c4d5e6f";
const start = Date.UTC(2026, 0, 10, 12);

/** An in-memory store that counts its calls. */
class MemoryStore implements TelemetryStore {
  readonly events = new Map<string, TelemetryEvent>();
  calls = { list: 0, put: 0, remove: 0 };
  failPut = false;
  async list() {
    this.calls.list++;
    return [...this.events.values()].map((event) => structuredClone(event));
  }
  async put(event: TelemetryEvent) {
    this.calls.put++;
    if (this.failPut) throw new Error("disk full");
    this.events.set(event.event_id, structuredClone(event));
  }
  async remove(ids: string[]) {
    this.calls.remove++;
    for (const id of ids) this.events.delete(id);
  }
  async clear() {
    this.events.clear();
  }
  names() {
    return [...this.events.values()].map((event) => event.name);
  }
  named(name: string) {
    return [...this.events.values()].filter((event) => event.name === name);
  }
}

interface Sent {
  events: TelemetryEvent[];
  bytes: number;
  call: unknown[];
}

/** A fake clock, chance and network around one client. */
function setUp(options: { enabled?: boolean; random?: number; network?: "down" } = {}) {
  const store = new MemoryStore();
  const sent: Sent[] = [];
  const replies: ((batch: TelemetryEvent[]) => ServiceResponse | Promise<ServiceResponse>)[] = [];
  const timers = new Map<number, { run: () => void; at: number }>();
  let nextTimer = 1;
  const env: ClientEnvironment & { time: number; chance: number; fallback: typeof acceptAll; down: boolean } = {
    time: start,
    fallback: acceptAll,
    down: options.network === "down",
    chance: options.random ?? 0.5,
    now: () => env.time,
    random: () => env.chance,
    transport: async (...call) => {
      if (env.down) throw "SERVER_UNREACHABLE";
      const events = JSON.parse(call[3]!).events as TelemetryEvent[];
      sent.push({ events, bytes: new TextEncoder().encode(call[3]!).length, call });
      const reply = replies.shift() ?? env.fallback;
      return reply(events);
    },
    setTimeout: (run, ms) => {
      timers.set(nextTimer, { run, at: env.time + ms });
      return nextTimer++;
    },
    clearTimeout: (handle) => void timers.delete(handle as number),
  };
  const client = new TelemetryClient("desktop", installation, store, options.enabled ?? true, env);
  return { client, store, sent, replies, env, timers };
}

const acceptAll = (batch: TelemetryEvent[]): ServiceResponse => ({
  status: 200,
  body: JSON.stringify({ accepted: batch.map((event) => event.event_id) }),
  retryAfter: null,
});
const status = (code: number, retryAfter: string | null = null) => (): ServiceResponse => ({ status: code, body: "", retryAfter });

/** Lets the client's chain of store writes and any flush run to their end. */
const settle = async () => {
  for (let i = 0; i < 50; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

function storedEvent(name: TelemetryEvent["name"], occurredAt: number, attributes: Record<string, unknown> = {}): TelemetryEvent {
  return {
    schema_version: 1,
    event_id: newUuid(),
    occurred_at: occurredAt,
    installation_id: installation,
    session_id: installation,
    source: "desktop",
    app_version: "0.1.0",
    name,
    attributes,
  };
}

describe("recording", () => {
  it("builds the event at once with the filtered attributes", async () => {
    const { client, store, env } = setUp({ network: "down" });
    client.record("app.active", { count: 5, os: "linux" });
    client.record("error", { module: "project", code: "LOCAL_FILE_ERROR", count: 1, os: "linux", nodes: 3 });
    client.record("no.such.event", { count: 1 });
    env.time += 5_000; // the write happens later; the time is the recording's
    await settle();
    const [active, error] = [store.named("app.active")[0], store.named("error")[0]];
    expect(active.attributes).toEqual({ count: 1 });
    expect(active.occurred_at).toBe(start);
    expect(error.attributes).toEqual({ module: "project", code: "LOCAL_FILE_ERROR", count: 1 });
    expect(Object.keys(active)).toEqual([
      "schema_version", "event_id", "occurred_at", "installation_id", "session_id", "source", "app_version", "name", "attributes",
    ]);
    expect(active).toMatchObject({ schema_version: 1, installation_id: installation, source: "desktop", app_version: "0.1.0" });
    expect(active.session_id).toBe(client.session);
    expect(store.events.size).toBe(2);
  });

  it("while off keeps only app.active and error, and counts no features or operations", async () => {
    const { client, store, sent, env } = setUp({ enabled: false, random: 0, network: "down" });
    client.record("usage.summary", { active_ms: 10, count: 1 });
    client.record("app.active");
    client.feature("search");
    client.operation("local.save", "success", 12);
    client.error("project", "LOCAL_FILE_ERROR");
    client.summarize();
    await settle();
    expect(store.names().sort()).toEqual(["app.active", "error"]);
    env.down = false;
    env.time += 400_000; // past the back-off of the failed immediate upload
    await client.flush();
    expect(sent.flatMap((batch) => batch.events.map((event) => event.name)).sort()).toEqual(["app.active", "error"]);
  });

  it("a switch off drops optional events recorded before it but not yet written, and removes stored ones", async () => {
    const { client, store } = setUp();
    client.record("app.start", { os: "linux", count: 1 });
    await settle();
    client.record("performance", { metric: "startup", duration_ms: 5, sample_rate: 1 });
    await client.setEnabled(false);
    await settle();
    expect(store.names()).toEqual([]);
  });

  it("a switch off keeps the essential events recorded just before it and drops only the optional ones", async () => {
    const { client, store } = setUp({ network: "down" });
    client.error("app", "UNHANDLED_ERROR");
    client.record("app.active");
    client.record("usage.summary", { active_ms: 5, count: 1 });
    await client.setEnabled(false);
    await settle();
    expect(store.names().sort()).toEqual(["app.active", "error"]);
    expect(store.named("error")[0].attributes).toEqual({ module: "app", code: "UNHANDLED_ERROR", count: 1 });
  });

  it("a failing store loses the event but not the chain", async () => {
    const { client, store } = setUp();
    store.failPut = true;
    client.record("app.start", { count: 1 });
    await settle();
    store.failPut = false;
    client.record("usage.summary", { active_ms: 5, count: 1 });
    await settle();
    expect(store.names()).toEqual(["usage.summary"]);
  });
});

describe("errors and summaries", () => {
  it("sends the first of each error key at once and the repetitions in the summary", async () => {
    const { client, store } = setUp({ network: "down" });
    for (let i = 0; i < 12; i++) client.error("project", "LOCAL_FILE_ERROR");
    for (let i = 0; i < 10; i++) client.error("cloud", `CODE_${i}`);
    await settle();
    const immediate = store.named("error").map((event) => event.attributes);
    expect(immediate).toHaveLength(10);
    expect(immediate[0]).toEqual({ module: "project", code: "LOCAL_FILE_ERROR", count: 1 });
    expect(immediate.map((attributes) => attributes.code)).not.toContain("CODE_9");

    const recorded: [string, Record<string, unknown>][] = [];
    const record = client.record.bind(client);
    client.record = (name, attributes = {}) => {
      recorded.push([name, attributes]);
      record(name, attributes);
    };
    client.summarize();
    expect(recorded).toEqual([
      ["error", { module: "project", code: "LOCAL_FILE_ERROR", count: 11, duration_sum_ms: 0, duration_max_ms: 0 }],
      // The eleventh distinct key of the period is only counted.
      ["error", { module: "cloud", code: "CODE_9", count: 1, duration_sum_ms: 0, duration_max_ms: 0 }],
    ]);
    await settle();
    const summarized = store.named("error").find((event) => event.attributes.count === 11);
    expect(summarized?.attributes).toEqual({ module: "project", code: "LOCAL_FILE_ERROR", count: 11 });
  });

  it("summarises features and operations in first-use order and starts a new period", async () => {
    const { client, store } = setUp({ random: 0.5 });
    client.feature("search");
    client.feature("undo");
    client.feature("search");
    client.feature("not.a.feature");
    client.operation("local.save", "success", 30);
    client.operation("local.save", "success", -5);
    client.operation("local.open", "bogus", 7);
    client.summarize();
    client.summarize();
    await settle();
    const features = store.named("feature.summary").map((event) => event.attributes);
    expect(features).toEqual([{ feature: "search", count: 2 }, { feature: "undo", count: 1 }]);
    expect(store.named("operation").map((event) => event.attributes)).toEqual([
      { operation: "local.save", outcome: "success", mode: "local", count: 2, duration_sum_ms: 30, duration_max_ms: 30 },
      { operation: "local.open", mode: "local", count: 1, duration_sum_ms: 7, duration_max_ms: 7 },
    ]);
  });

  it("samples one operation in ten as a performance event", async () => {
    const { client, store, env } = setUp();
    env.chance = 0.05;
    client.operation("local.open", "success", 42);
    env.chance = 0.1;
    client.operation("local.open", "success", 43);
    await settle();
    expect(store.named("performance").map((event) => event.attributes)).toEqual([
      { operation: "local.open", outcome: "success", mode: "local", metric: "command", duration_ms: 42, sample_rate: 0.1 },
    ]);
  });
});

describe("trimming", () => {
  it("drops expired events and, over the size limit, the oldest non-errors first, counted in one event", async () => {
    const { client, store, env } = setUp();
    const expired = storedEvent("app.start", start - telemetryMaxAge - 1);
    const padding = "x".repeat(4_000);
    store.events.set(expired.event_id, expired);
    const big: TelemetryEvent[] = [];
    for (let i = 0; i < 1_400; i++) {
      const event = storedEvent(i % 7 === 0 ? "error" : "operation", start - 1_000_000 + i, { module: "app", code: "X", pad: padding });
      store.events.set(event.event_id, event);
      big.push(event);
    }
    const listed = store.calls.list;
    const kept = await client.trim();
    expect(store.calls.list - listed).toBe(1);
    expect(store.calls.remove).toBe(1);
    const total = kept.filter((e) => e.name !== "telemetry.dropped").reduce((sum, event) => sum + eventSize(event), 0);
    expect(total).toBeLessThanOrEqual(telemetryTrimTarget);
    expect(store.events.has(expired.event_id)).toBe(false);
    const droppedBig = big.filter((event) => !store.events.has(event.event_id));
    expect(droppedBig.every((event) => event.name === "operation")).toBe(true);
    expect(droppedBig.map((e) => e.occurred_at)).toEqual(
      big.filter((e) => e.name === "operation").slice(0, droppedBig.length).map((e) => e.occurred_at),
    );
    expect(store.named("telemetry.dropped").map((event) => event.attributes)).toEqual([{ count: droppedBig.length + 1 }]);
    expect(env.time).toBe(start);
  });

  it("while off removes what it drops but stores no telemetry.dropped", async () => {
    const { client, store } = setUp({ enabled: false });
    const expired = storedEvent("error", start - telemetryMaxAge - 1, { module: "app", code: "X", count: 1 });
    store.events.set(expired.event_id, expired);
    expect(await client.trim()).toEqual([]);
    expect(store.names()).toEqual([]);
  });
});

describe("uploads", () => {
  it("sends 60 events as 50 then 10, errors first, each batch within 64 KiB", async () => {
    const { client, store, sent } = setUp();
    for (let i = 0; i < 55; i++) {
      const event = storedEvent("usage.summary", start - 100 + i, { active_ms: i, count: 1 });
      store.events.set(event.event_id, event);
    }
    const errors = [1, 2, 3, 4, 5].map((i) => storedEvent("error", start - 50 + i, { module: "app", code: "X", count: 1 }));
    for (const event of errors) store.events.set(event.event_id, event);
    await client.flush();
    expect(sent).toHaveLength(1);
    expect(sent[0].events).toHaveLength(50);
    expect(sent[0].events.slice(0, 5).map((event) => event.event_id)).toEqual(errors.map((event) => event.event_id));
    const rest = sent[0].events.slice(5).map((event) => event.occurred_at);
    expect(rest).toEqual([...rest].sort((a, b) => a - b));
    await client.flush();
    expect(sent.map((batch) => batch.events.length)).toEqual([50, 10]);
    for (const batch of sent) expect(batch.bytes).toBeLessThanOrEqual(batchMaxBytes);
    expect(store.events.size).toBe(0);
    expect(sent[0].call).toEqual(["telemetry", "/api/events", "POST", expect.any(String), undefined, expect.any(AbortSignal)]);
  });

  it("stops a batch at the first event that would pass 65,536 bytes, the envelope counted exactly", async () => {
    const { client, store, sent } = setUp();
    const sized = (bytes: number, at: number) => {
      const event = storedEvent("usage.summary", at, { x: "" });
      event.attributes.x = "a".repeat(bytes - eventSize(event));
      expect(eventSize(event)).toBe(bytes);
      return event;
    };
    // Two events whose batch is exactly 65,536 bytes (13 + 32,760 + 1 + 32,762),
    // then one that would pass it.
    const a = sized(32_760, start - 3);
    const b = sized(32_762, start - 2);
    const c = storedEvent("usage.summary", start - 1, {});
    for (const event of [a, b, c]) store.events.set(event.event_id, event);
    await client.flush();
    expect(sent[0].bytes).toBe(13 + eventSize(a) + 1 + eventSize(b));
    expect(sent[0].bytes).toBeLessThanOrEqual(batchMaxBytes);
    expect(sent[0].events.map((event) => event.event_id)).toEqual([a.event_id, b.event_id]);
  });

  it("removes an event too large for any batch, counts it, and goes on uploading", async () => {
    const { client, store, sent } = setUp();
    const huge = storedEvent("error", start - 10, { module: "app", code: "X", count: 1, pad: "y".repeat(70_000) });
    const small = storedEvent("usage.summary", start - 5, { active_ms: 1, count: 1 });
    store.events.set(huge.event_id, huge);
    store.events.set(small.event_id, small);
    await client.flush();
    expect(store.events.has(huge.event_id)).toBe(false);
    expect(sent[0].events.map((event) => event.event_id)).toEqual([small.event_id]);
    await client.flush();
    expect(sent[1].events.map((event) => [event.name, event.attributes])).toEqual([["telemetry.dropped", { count: 1 }]]);
  });

  it.each([400, 413, 422])("a %i drops the batch and records telemetry.dropped with INVALID_BATCH", async (code) => {
    const { client, store, sent, replies } = setUp();
    const events = [storedEvent("usage.summary", start - 2, { count: 1 }), storedEvent("app.start", start - 1, { count: 1 })];
    for (const event of events) store.events.set(event.event_id, event);
    replies.push(status(code));
    await client.flush();
    await settle();
    expect(store.names()).toEqual(["telemetry.dropped"]);
    expect(store.named("telemetry.dropped")[0].attributes).toEqual({ count: 2, code: "INVALID_BATCH" });
    // No back-off: the next flush sends at once.
    await client.flush();
    expect(sent).toHaveLength(2);
  });

  it.each([
    ["names none of the batch", JSON.stringify({ accepted: ["other"] }), 2],
    ["names one of two", null, 1],
    ["has no accepted list", JSON.stringify({}), 2],
    ["holds a number", JSON.stringify({ accepted: [5] }), 2],
    ["is not JSON", "<html>", 2],
  ])("a 200 whose body %s fails and backs off, keeping what was not acknowledged", async (_name, body, left) => {
    const { client, store, sent, replies, env } = setUp();
    const events = [storedEvent("usage.summary", start - 2, { count: 1 }), storedEvent("app.start", start - 1, { count: 1 })];
    for (const event of events) store.events.set(event.event_id, event);
    replies.push(() => ({ status: 200, body: body ?? JSON.stringify({ accepted: [events[0].event_id] }), retryAfter: null }));
    await client.flush();
    expect(store.events.size).toBe(left);
    await client.flush();
    expect(sent).toHaveLength(1);
    env.time += 6_000;
    await client.flush();
    expect(sent).toHaveLength(2);
  });

  it("backs off 5, 10, 20, 40, 80, 160, 300, 300 s within ±20 %, and only a trigger tries again", async () => {
    for (const chance of [0, 0.999999]) {
      const { client, store, sent, env, timers } = setUp({ random: chance });
      env.fallback = status(503);
      const event = storedEvent("usage.summary", start - 1, { count: 1 });
      store.events.set(event.event_id, event);
      await client.flush();
      expect(sent).toHaveLength(1);
      // Triggers every 100 ms: nothing is sent before each back-off ends.
      const sentAt = [env.time];
      while (sentAt.length < 9) {
        env.time += 100;
        await client.flush();
        if (sent.length > sentAt.length) sentAt.push(env.time);
      }
      const delays = sentAt.slice(1).map((time, i) => time - sentAt[i]);
      expect(timers.size).toBe(0);
      const bases = [5, 10, 20, 40, 80, 160, 300, 300].map((s) => s * 1000);
      delays.forEach((delay, i) => {
        const factor = chance === 0 ? 0.8 : 1.2;
        expect(delay).toBeGreaterThanOrEqual(Math.floor(bases[i] * factor / 100) * 100);
        expect(delay).toBeLessThanOrEqual(Math.ceil(bases[i] * factor / 100) * 100 + 100);
      });
    }
  });

  it.each([
    ["seconds", "120", 120_000],
    ["an HTTP date", new Date(start + 600_000).toUTCString(), 600_000],
    ["a date earlier than the back-off", new Date(start + 1_000).toUTCString(), 4_000],
    ["text that is neither", "soon", 4_000],
  ])("honours Retry-After given as %s", async (_name, retryAfter, wait) => {
    const { client, store, sent, replies, env } = setUp({ random: 0 });
    const event = storedEvent("usage.summary", start - 1, { count: 1 });
    store.events.set(event.event_id, event);
    replies.push(status(503, retryAfter));
    await client.flush();
    env.time = start + wait - 1;
    await client.flush();
    expect(sent).toHaveLength(1);
    env.time = start + wait;
    await client.flush();
    expect(sent).toHaveLength(2);
  });

  it("gives up an upload after 5 s and backs off", async () => {
    const { client, store, sent, replies, timers, env } = setUp({ random: 0 });
    const event = storedEvent("usage.summary", start - 1, { count: 1 });
    store.events.set(event.event_id, event);
    let signal: AbortSignal | undefined;
    replies.push(() => new Promise<ServiceResponse>(() => undefined));
    const flushing = client.flush();
    await settle();
    signal = sent[0].call[5] as AbortSignal;
    expect([...timers.values()].map((timer) => timer.at - env.time)).toEqual([5_000]);
    // A second flush while one runs returns at once.
    await client.flush();
    expect(sent).toHaveLength(1);
    [...timers.values()][0].run();
    await flushing;
    expect(signal.aborted).toBe(true);
    expect(store.events.size).toBe(1);
    env.time += 3_999;
    await client.flush();
    expect(sent).toHaveLength(1);
  });

  it("a new error or the fiftieth kept event starts an upload without being asked", async () => {
    const { client, store, sent } = setUp();
    for (let i = 0; i < 49; i++) client.record("usage.summary", { active_ms: i, count: 1 });
    await settle();
    expect(sent).toHaveLength(0);
    client.record("usage.summary", { active_ms: 1, count: 1 });
    await settle();
    expect(sent).toHaveLength(1);
    expect(store.events.size).toBe(0);
    client.error("project", "LOCAL_FILE_ERROR");
    await settle();
    expect(sent[1].events.map((event) => [event.name, event.attributes])).toEqual([
      ["error", { module: "project", code: "LOCAL_FILE_ERROR", count: 1 }],
    ]);
  });
});

describe("utf8Length", () => {
  // One piece of the count is 65,536 code units.
  const piece = 65_536;
  const cases: Array<[string, string]> = [
    ["nothing", ""],
    ["ASCII", '{"name":"p"}'],
    ["Chinese, emoji and two-byte letters", "项目 😀 é ß \u2028"],
    ["unpaired surrogates", "a\ud83d b\ude00 \ud83d"],
    ["a pair across the end of a piece", "a".repeat(piece - 1) + "😀" + "b"],
    ["a pair starting a piece", "a".repeat(piece) + "😀"],
    ["an unpaired high surrogate ending a piece", "a".repeat(piece - 1) + "\ud83d" + "b"],
    ["an unpaired high surrogate ending the text", "a".repeat(piece - 1) + "\ud83d"],
    ["an unpaired low surrogate starting a piece", "a".repeat(piece) + "\ude00"],
    ["many pieces of mixed text", "项目😀 abc \ud83d".repeat(50_000)],
  ];
  it.each(cases)("counts the bytes of %s as UTF-8 writes them", (_name, text) => {
    expect(utf8Length(text)).toBe(Buffer.byteLength(text, "utf8"));
  });
});
