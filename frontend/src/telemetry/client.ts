// The telemetry client: records events of the fixed vocabulary, counts
// features, timed operations and errors between summaries, keeps the queue in
// a store within its size and age limits, and uploads it in batches with
// back-off. Nothing here ever throws to a caller.
import {
  appVersion,
  featureSet,
  filterAttributes,
  isEssentialEvent,
  isEventName,
  newUuid,
  type Attributes,
  type EventName,
  type EventSource,
  type TelemetryEvent,
} from "./vocabulary";

export interface ServiceResponse {
  status: number;
  body: string;
  retryAfter?: string | null;
}

/** The network transport: one request to a named service. */
export type ServiceTransport = (
  service: string,
  path: string,
  method: string,
  body?: string,
  token?: string,
  signal?: AbortSignal,
) => Promise<ServiceResponse>;

export interface TelemetryStore {
  list(): Promise<TelemetryEvent[]>;
  put(event: TelemetryEvent): Promise<void>;
  remove(ids: string[]): Promise<void>;
  clear(): Promise<void>;
  /** Whether this client may upload now. */
  acquire?(): Promise<boolean> | boolean;
  release?(): Promise<void> | void;
  /** With a time: remember it; without: the remembered time. */
  retry?(time?: number): Promise<number | void> | number | void;
}

/** What the client takes from its surroundings: the clock, chance and the network. */
export interface ClientEnvironment {
  now(): number;
  random(): number;
  transport: ServiceTransport;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const telemetryStoreLimit = 5_242_880;
export const telemetryTrimTarget = telemetryStoreLimit - 2_048;
export const telemetryMaxAge = 604_800_000;
export const flushThreshold = 50;
export const batchMaxEvents = 50;
export const batchMaxBytes = 65_536;
const immediateErrorKeys = 10;
const operationSample = 0.1;
const backoffBaseMs = 5_000;
const backoffMaxMs = 300_000;
// {"events":[ and ]}
const envelopeBytes = 13;

interface OperationEntry {
  attributes: Attributes;
  count: number;
  total: number;
  max: number;
}

/** How many code units of a text `utf8Length` encodes at a time. */
const utf8Piece = 65_536;
let utf8Scratch: { encoder: TextEncoder; bytes: Uint8Array } | undefined;

/**
 * The byte length of the text in UTF-8 (an unpaired surrogate counts as the
 * three bytes of U+FFFD). The text is encoded a piece at a time into one
 * reused buffer, since the engine's encoder is many times faster over a large
 * text than a loop over its code units; a piece never ends between the two
 * halves of a surrogate pair.
 */
export function utf8Length(text: string): number {
  utf8Scratch ??= { encoder: new TextEncoder(), bytes: new Uint8Array(utf8Piece * 3) };
  const { encoder, bytes } = utf8Scratch;
  let length = 0;
  for (let start = 0; start < text.length; ) {
    let end = Math.min(text.length, start + utf8Piece);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
    length += encoder.encodeInto(text.slice(start, end), bytes).written;
    start = end;
  }
  return length;
}

export function eventSize(event: TelemetryEvent): number {
  return utf8Length(JSON.stringify(event));
}

/** The time that a Retry-After value names: seconds from now, or an HTTP date; 0 when neither. */
export function retryAfterTime(value: string | null | undefined, now: number): number {
  if (typeof value !== "string") return 0;
  const trimmed = value.trim();
  if (trimmed !== "" && Number.isFinite(Number(trimmed))) return now + Number(trimmed) * 1000;
  const date = Date.parse(trimmed);
  return Number.isFinite(date) ? date : 0;
}

const defaultEnvironment = (transport: ServiceTransport): ClientEnvironment => ({
  now: () => Date.now(),
  random: () => Math.random(),
  transport,
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
});

const byOccurrence = (a: TelemetryEvent, b: TelemetryEvent) => a.occurred_at - b.occurred_at;

export class TelemetryClient {
  readonly session = newUuid();
  private pending: Promise<void> = Promise.resolve();
  private sending = false;
  private controller: AbortController | undefined;
  private failures = 0;
  private retryAt = 0;
  private generation = 0;
  private readonly counters = new Map<string, number>();
  private readonly errors = new Set<string>();
  private readonly operations = new Map<string, OperationEntry>();
  private readonly env: ClientEnvironment;
  /** Sizes of the queued events by id, so that each trim measures only new ones. */
  private sizes = new Map<string, number>();

  constructor(
    readonly source: EventSource,
    readonly installation: string,
    private readonly store: TelemetryStore,
    private enabled: boolean,
    environment: ClientEnvironment | ServiceTransport,
  ) {
    this.env = typeof environment === "function" ? defaultEnvironment(environment) : environment;
  }

  get isEnabled(): boolean {
    return this.enabled;
  }

  async setEnabled(on: boolean): Promise<void> {
    this.enabled = on;
    this.generation += 1;
    if (on) return;
    this.controller?.abort();
    this.counters.clear();
    for (const key of [...this.operations.keys()]) if (!key.startsWith("error:")) this.operations.delete(key);
    try {
      await this.pending;
      await this.removeOptional();
    } catch {
      // Whatever was not removed now goes at the next trim.
    }
  }

  async removeOptional(): Promise<void> {
    const events = await this.store.list();
    await this.store.remove(events.filter((event) => !isEssentialEvent(event.name)).map((event) => event.event_id));
  }

  /** An event of this session and installation, stamped now, with the attributes the vocabulary allows. */
  private newEvent(name: EventName, attributes: Attributes): TelemetryEvent {
    return {
      schema_version: 1,
      event_id: newUuid(),
      occurred_at: this.env.now(),
      installation_id: this.installation,
      session_id: this.session,
      source: this.source,
      app_version: appVersion,
      name,
      attributes: filterAttributes(attributes),
    };
  }

  record(name: string, attributes: Attributes = {}): void {
    if (!isEventName(name)) return;
    const essential = isEssentialEvent(name);
    if (!this.enabled && !essential) return;
    let given: Attributes = attributes ?? {};
    if (name === "app.active") given = { count: 1 };
    else if (name === "error") given = { module: given.module, code: given.code, count: given.count };
    const event = this.newEvent(name, given);
    const generation = this.generation;
    this.pending = this.pending
      .then(async () => {
        // A switch drops the optional events queued before it; the essential ones are kept whatever the switch.
        if (!essential && (!this.enabled || generation !== this.generation)) return;
        await this.store.put(event);
        const kept = await this.trim();
        if (kept.length >= flushThreshold || (name === "error" && this.source !== "cli")) void this.flush();
      })
      .catch(() => undefined);
  }

  feature(name: string): void {
    if (!this.enabled || !featureSet.has(name)) return;
    this.counters.set(name, (this.counters.get(name) ?? 0) + 1);
  }

  operation(name: string, outcome: string, durationMs: number, mode = "local"): void {
    if (!this.enabled) return;
    const attributes = filterAttributes({ operation: name, outcome, mode });
    const entry = this.entry(JSON.stringify(attributes), attributes);
    const duration = Number.isFinite(durationMs) ? durationMs : 0;
    entry.count += 1;
    entry.total += Math.max(0, duration);
    entry.max = Math.max(entry.max, duration);
    if (this.env.random() < operationSample) {
      this.record("performance", { ...attributes, metric: "command", duration_ms: durationMs, sample_rate: operationSample });
    }
  }

  error(module: string, code: string): void {
    const attributes = filterAttributes({ module, code });
    const key = JSON.stringify(attributes);
    const entry = this.entry("error:" + key, attributes);
    entry.count += 1;
    if (!this.errors.has(key) && this.errors.size < immediateErrorKeys) {
      this.errors.add(key);
      this.record("error", { ...attributes, count: 1 });
      entry.count -= 1;
    }
  }

  summarize(): void {
    for (const [feature, count] of this.counters) this.record("feature.summary", { feature, count });
    for (const [key, entry] of this.operations) {
      if (entry.count <= 0) continue;
      this.record(key.startsWith("error:") ? "error" : "operation", {
        ...entry.attributes,
        count: entry.count,
        duration_sum_ms: entry.total,
        duration_max_ms: entry.max,
      });
    }
    this.counters.clear();
    this.operations.clear();
    this.errors.clear();
  }

  async trim(): Promise<TelemetryEvent[]> {
    if (!this.enabled) await this.removeOptional();
    const events = (await this.store.list()).slice().sort(byOccurrence);
    const oldest = this.env.now() - telemetryMaxAge;
    const dropped: TelemetryEvent[] = [];
    let kept: { event: TelemetryEvent; size: number }[] = [];
    let total = 0;
    const sizes = new Map<string, number>();
    for (const event of events) {
      if (event.occurred_at < oldest) dropped.push(event);
      else {
        const size = this.sizes.get(event.event_id) ?? eventSize(event);
        sizes.set(event.event_id, size);
        kept.push({ event, size });
        total += size;
      }
    }
    this.sizes = sizes;
    if (total > telemetryTrimTarget) {
      const gone = new Set<TelemetryEvent>();
      for (const pass of [(e: TelemetryEvent) => e.name !== "error", (e: TelemetryEvent) => e.name === "error"]) {
        for (const item of kept) {
          if (total <= telemetryTrimTarget) break;
          if (!pass(item.event)) continue;
          gone.add(item.event);
          dropped.push(item.event);
          total -= item.size;
        }
      }
      kept = kept.filter((item) => !gone.has(item.event));
    }
    const result = kept.map((item) => item.event);
    if (dropped.length > 0) {
      await this.store.remove(dropped.map((event) => event.event_id));
      await this.putDropped({ count: dropped.length }, result);
    }
    return result;
  }

  async flush(): Promise<void> {
    if (this.sending) return;
    this.sending = true;
    let acquired = false;
    try {
      await this.pending;
      if (this.store.acquire) {
        if (!(await this.store.acquire())) return;
        acquired = true;
      }
      if (this.store.retry) this.retryAt = Math.max(this.retryAt, Number((await this.store.retry()) ?? 0) || 0);
      if (this.env.now() < this.retryAt) return;

      const events = (await this.trim()).sort(
        (a, b) => Number(b.name === "error") - Number(a.name === "error") || a.occurred_at - b.occurred_at,
      );
      const batch = await this.buildBatch(events);
      if (batch.length === 0) return;

      const response = await this.send(batch);
      await this.handleReply(batch, response);
    } catch {
      try {
        await this.backoff(0);
      } catch {
        // The next trigger tries again.
      }
    } finally {
      if (acquired) {
        try {
          await this.store.release?.();
        } catch {
          // Nothing to undo.
        }
      }
      this.controller = undefined;
      this.sending = false;
    }
  }

  async send(batch: TelemetryEvent[]): Promise<ServiceResponse> {
    const controller = new AbortController();
    this.controller = controller;
    let timer: unknown;
    const timeout = new Promise<never>((_, reject) => {
      timer = this.env.setTimeout(
        () => {
          reject(new Error("TELEMETRY_TIMEOUT"));
          controller.abort();
        },
        this.source === "cli" ? 1_500 : 5_000,
      );
    });
    try {
      const body = JSON.stringify({ events: batch });
      return await Promise.race([
        this.env.transport("telemetry", "/api/events", "POST", body, undefined, controller.signal),
        timeout,
      ]);
    } finally {
      this.env.clearTimeout(timer);
    }
  }

  async backoff(earliest: number): Promise<void> {
    const delay = Math.min(backoffMaxMs, backoffBaseMs * 2 ** Math.min(this.failures, 6));
    this.failures += 1;
    this.retryAt = Math.max(earliest, this.env.now() + delay * (0.8 + 0.4 * this.env.random()));
    if (this.store.retry) await this.store.retry(this.retryAt);
  }

  /** The operation map's entry under the key, created empty when new. */
  private entry(key: string, attributes: Attributes): OperationEntry {
    let entry = this.operations.get(key);
    if (!entry) {
      entry = { attributes, count: 0, total: 0, max: 0 };
      this.operations.set(key, entry);
    }
    return entry;
  }

  /** Stores a "telemetry.dropped" event (only while on) and adds it to the kept list. */
  private async putDropped(attributes: Attributes, kept: TelemetryEvent[]): Promise<void> {
    if (!this.enabled) return;
    const event = this.newEvent("telemetry.dropped", attributes);
    await this.store.put(event);
    kept.push(event);
  }

  /**
   * The next batch from the sorted events: while off only essential events,
   * up to the first that would break the count or byte limit. An event too
   * large for any batch (only a foreign queue file can hold one) would block
   * every upload: such events are removed and counted as dropped.
   */
  private async buildBatch(events: TelemetryEvent[]): Promise<TelemetryEvent[]> {
    const oversized: TelemetryEvent[] = [];
    const batch: TelemetryEvent[] = [];
    let bytes = envelopeBytes;
    let full = false;
    for (const event of events) {
      if (!this.enabled && !isEssentialEvent(event.name)) continue;
      // Measured afresh for the batch itself; the trim's sizes serve the rest.
      const size = full ? (this.sizes.get(event.event_id) ?? eventSize(event)) : eventSize(event);
      if (envelopeBytes + size > batchMaxBytes) {
        oversized.push(event);
        continue;
      }
      if (full) continue;
      const added = size + (batch.length > 0 ? 1 : 0);
      if (batch.length >= batchMaxEvents || bytes + added > batchMaxBytes) {
        full = true;
        continue;
      }
      batch.push(event);
      bytes += added;
    }
    if (oversized.length > 0) {
      await this.store.remove(oversized.map((event) => event.event_id));
      await this.putDropped({ count: oversized.length }, []);
    }
    return batch;
  }

  private async handleReply(batch: TelemetryEvent[], response: ServiceResponse): Promise<void> {
    const status = response.status;
    if (status === 200) {
      const accepted: unknown = JSON.parse(response.body).accepted;
      if (!Array.isArray(accepted) || accepted.some((id) => typeof id !== "string")) throw new Error("INVALID_ACK");
      const acknowledged = new Set(accepted as string[]);
      const ids = batch.map((event) => event.event_id);
      await this.store.remove(ids.filter((id) => acknowledged.has(id)));
      if (ids.some((id) => !acknowledged.has(id))) throw new Error("PARTIAL_ACK");
      this.failures = 0;
      this.retryAt = 0;
      if (this.store.retry) await this.store.retry(0);
      return;
    }
    if (status === 400 || status === 413 || status === 422) {
      await this.store.remove(batch.map((event) => event.event_id));
      this.record("telemetry.dropped", { count: batch.length, code: "INVALID_BATCH" });
      return;
    }
    await this.backoff(retryAfterTime(response.retryAfter, this.env.now()));
  }
}
