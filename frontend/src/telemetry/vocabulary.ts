// The fixed vocabulary of telemetry: event names, the allowed attributes with
// their values, and the filter that keeps only what the vocabulary allows.

export const appVersion = "0.1.0";

export const eventNames = [
  "app.active",
  "app.start",
  "usage.summary",
  "feature.summary",
  "operation",
  "error",
  "performance",
  "server.request",
  "server.database",
  "telemetry.dropped",
] as const;

export type EventName = (typeof eventNames)[number];
export type EventSource = "desktop" | "web" | "cli";
export type Attributes = Record<string, unknown>;

export interface TelemetryEvent {
  schema_version: 1;
  event_id: string;
  occurred_at: number;
  installation_id: string;
  session_id: string;
  source: EventSource;
  app_version: string;
  name: EventName;
  attributes: Attributes;
}

const eventNameSet: ReadonlySet<string> = new Set(eventNames);

export function isEventName(name: unknown): name is EventName {
  return typeof name === "string" && eventNameSet.has(name);
}

/** "app.active" and "error" are recorded and sent even while optional telemetry is off. */
export function isEssentialEvent(name: string): boolean {
  return name === "app.active" || name === "error";
}

export const featureNames = [
  "node.add", "node.image", "node.table", "node.comment", "group", "pack", "search", "library.create",
  "library.edit", "undo", "redo", "drag", "connect", "copy", "paste", "canvas.add", "automation",
  "cli.commands", "cli.init", "cli.validate", "cli.inspect", "cli.run", "cli.image", "cli.gui", "cli.live",
  "cli.cloud", "cli.other",
] as const;

type Kind = "number" | "rate" | "version" | "code";

const lists: Record<string, readonly string[]> = {
  os: ["windows", "linux", "macos", "android", "ios", "unknown"],
  runtime: ["webview", "edge", "chrome", "firefox", "safari", "other", "node", "cli"],
  language: ["en", "zh-CN", "other"],
  feature: featureNames,
  operation: [
    "login", "logout", "session", "project.list", "project.open", "project.save", "project.delete", "library.read",
    "library.write", "user.list", "user.create", "user.edit", "user.delete", "local.open", "local.save",
    "local.save_as", "cli.command", "automation",
  ],
  outcome: ["success", "failure", "cancelled", "download_started"],
  mode: ["local", "cloud"],
  module: ["app", "cloud", "project", "library", "cli", "automation", "server", "telemetry"],
  route: [
    "/api/health", "/api/login", "/api/session", "/api/library", "/api/projects", "/api/projects/{id}",
    "/api/admin/users", "/api/admin/users/{id}", "other",
  ],
  method: ["GET", "POST", "PUT", "DELETE", "OPTIONS", "other"],
  metric: ["startup", "event_loop_lag", "project.scale", "command", "memory"],
};

const kinds: Record<string, Kind> = {
  os_version: "version",
  runtime_version: "version",
  code: "code",
  sample_rate: "rate",
};
for (const name of [
  "status", "duration_ms", "duration_sum_ms", "duration_max_ms", "count", "active_ms", "nodes", "edges",
  "canvases", "templates", "size_bucket_kib", "memory_mib", "bucket_ms",
]) {
  kinds[name] = "number";
}

const listSets = new Map(Object.entries(lists).map(([name, values]) => [name, new Set(values)]));
export const featureSet: ReadonlySet<string> = listSets.get("feature")!;

const numberCap = 1e12;
const versionPattern = /^\d+(\.\d+){0,3}$/;
const codePattern = /^[A-Z][A-Z0-9_]{0,47}$/;

function filterValue(kind: Kind, value: unknown): unknown {
  switch (kind) {
    case "number":
    case "rate":
      if (typeof value !== "number" || !Number.isFinite(value) || value < 0) return undefined;
      return Math.min(value, kind === "number" ? numberCap : 1);
    case "version":
      return typeof value === "string" && value.length <= 32 && versionPattern.test(value) ? value : undefined;
    case "code":
      return typeof value === "string" && codePattern.test(value) ? value : undefined;
  }
}

/** A new object of the attributes that the vocabulary allows, in their given order, numbers capped. */
export function filterAttributes(attributes: Attributes): Attributes {
  const kept: Attributes = {};
  for (const [name, value] of Object.entries(attributes ?? {})) {
    const allowed = Object.hasOwn(lists, name) ? listSets.get(name) : undefined;
    if (allowed) {
      if (typeof value === "string" && allowed.has(value)) kept[name] = value;
      continue;
    }
    const kind = Object.hasOwn(kinds, name) ? kinds[name] : undefined;
    if (!kind) continue;
    const filtered = filterValue(kind, value);
    if (filtered !== undefined) kept[name] = filtered;
  }
  return kept;
}

/** Exactly 36 characters, each a digit, "a" to "f" or "-". */
export function isEventId(value: unknown): value is string {
  return typeof value === "string" && value.length === 36 && /^[0-9a-f-]{36}$/.test(value);
}

/** A random version-4 UUID in lower case. */
export function newUuid(): string {
  const crypto = globalThis.crypto;
  if (typeof crypto?.randomUUID === "function") return crypto.randomUUID().toLowerCase();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
