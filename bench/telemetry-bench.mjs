// Telemetry's cost to the page: recording events, and trimming and flushing a
// full desktop queue through the host's commands.
//
//   node --expose-gc bench/telemetry-bench.mjs     (from the repository root)
//
// Targets: recording 10,000 events costs under 0.1 ms each on average; trim
// and flush over a full 5 MiB queue list the store once (one telemetry_list)
// and remove in one call (one telemetry_remove per removal step), never per event.
import { loadFrontendModules } from "./lib/frontend-modules.mjs";

const [{ TelemetryClient, telemetryStoreLimit }, { createDesktopEventStore }, { newUuid }] = await loadFrontendModules(
  "/src/telemetry/client.ts",
  "/src/telemetry/desktopStore.ts",
  "/src/telemetry/vocabulary.ts",
);

const installation = newUuid();
const emptyBrowserStore = { list: async () => [], put: async () => {}, remove: async () => {}, clear: async () => {} };

/** A host that keeps the queue in memory and counts its commands; replies are copies, as over IPC. */
function fakeHost() {
  const files = new Map();
  const calls = { telemetry_list: 0, telemetry_put: 0, telemetry_remove: 0, removedIds: 0 };
  const invoke = async (command, args) => {
    // A reply comes back in a later task, as over the web view's channel.
    await new Promise((resolve) => setImmediate(resolve));
    calls[command] += 1;
    if (command === "telemetry_put") files.set(args.event.event_id, JSON.stringify(args.event));
    else if (command === "telemetry_remove") {
      for (const id of args.ids) files.delete(id);
      calls.removedIds += args.ids.length;
    } else if (command === "telemetry_list") return JSON.parse(`[${[...files.values()].join(",")}]`);
    return null;
  };
  return { files, calls, invoke };
}

const accepting = async (_service, _path, _method, body) => ({
  status: 200,
  body: JSON.stringify({ accepted: JSON.parse(body).events.map((event) => event.event_id) }),
  retryAfter: null,
});

function environment(transport) {
  return {
    now: () => Date.now(),
    random: () => Math.random(),
    transport,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle),
  };
}

// 1. A full queue: a little over 5 MiB of events, trimmed and flushed.
{
  const host = fakeHost();
  const now = Date.now();
  let bytes = 0;
  let count = 0;
  const note = "x".repeat(900);
  while (bytes <= telemetryStoreLimit + 50_000) {
    const event = {
      schema_version: 1,
      event_id: newUuid(),
      occurred_at: now - 1_000_000 + count,
      installation_id: installation,
      session_id: installation,
      source: "desktop",
      app_version: "0.1.0",
      name: count % 10 === 0 ? "error" : "operation",
      attributes: { module: "app", code: "X", count: 1, pad: note },
    };
    const text = JSON.stringify(event);
    host.files.set(event.event_id, text);
    bytes += Buffer.byteLength(text);
    count += 1;
  }
  const client = new TelemetryClient("desktop", installation, createDesktopEventStore(emptyBrowserStore, host.invoke), true, environment(accepting));
  const trimStarted = performance.now();
  const kept = await client.trim();
  const trimMs = performance.now() - trimStarted;
  const trimCalls = { ...host.calls };
  console.log(
    `trim: ${count} events (${(bytes / 1048576).toFixed(2)} MiB) -> ${kept.length} kept in ${trimMs.toFixed(0)} ms; ` +
      `${trimCalls.telemetry_list} list, ${trimCalls.telemetry_remove} remove (${trimCalls.removedIds} ids) ` +
      `${trimCalls.telemetry_list === 1 && trimCalls.telemetry_remove === 1 ? "ok" : "OVER"}`,
  );

  const before = { ...host.calls };
  const flushStarted = performance.now();
  await client.flush();
  const flushMs = performance.now() - flushStarted;
  const lists = host.calls.telemetry_list - before.telemetry_list;
  const removes = host.calls.telemetry_remove - before.telemetry_remove;
  console.log(
    `flush: one batch of ${host.calls.removedIds - before.removedIds} events from the full queue in ${flushMs.toFixed(0)} ms; ` +
      `${lists} list, ${removes} remove ${lists === 1 && removes === 1 ? "ok" : "OVER"}`,
  );
}

// 2. Recording: the time the caller spends in record(), with the writes,
// trims and uploads of the desktop queue running behind it.
{
  const host = fakeHost();
  const client = new TelemetryClient("desktop", installation, createDesktopEventStore(emptyBrowserStore, host.invoke), true, environment(accepting));
  const count = Number(process.env.RECORDS ?? 10_000);
  global.gc?.();
  const started = performance.now();
  for (let i = 0; i < count; i++) {
    client.record("performance", { metric: "command", operation: "local.save", outcome: "success", mode: "local", duration_ms: i, sample_rate: 0.1 });
  }
  const recorded = performance.now() - started;
  const perEvent = recorded / count;
  console.log(`record: ${count} events, ${perEvent.toFixed(4)} ms each in the caller (target < 0.1 ms) ${perEvent < 0.1 ? "ok" : "OVER"}`);
  // Each write is followed by a trim that lists the queue, so a burst this
  // large drains in quadratic time behind the caller; the first thousand
  // writes show the rate.
  while (host.calls.telemetry_put < Math.min(count, 1_000)) await new Promise((resolve) => setTimeout(resolve, 5));
  console.log(`record: the first 1,000 writes with their trims done after ${(performance.now() - started).toFixed(0)} ms`);
  process.exit(0);
}
