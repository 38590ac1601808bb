// Telemetry's start with the page: the opt-out switch and its listeners, the
// installation id, the one client behind the facade, active time and
// event-loop lag, uncaught errors, and the summary that is sent every minute
// and when the page is hidden or closed.
import { sendServiceRequest } from "../cloud/serviceTransport";
import { isDesktop } from "../host/bridge";
import { TelemetryClient, type ServiceTransport } from "./client";
import { createBrowserEventStore } from "./browserStore";
import { createDesktopEventStore } from "./desktopStore";
import { describeEnvironment } from "./environment";
import { quietly, setTelemetryClient, telemetry } from "./telemetry";
import { isEventId, newUuid } from "./vocabulary";

export const enabledKey = "vellicor.telemetry.enabled";
export const installationKey = "vellicor.telemetry.installation";

const tickMs = 1_000;
const inputWindowMs = 60_000;
const summaryMs = 60_000;
const lagFloorMs = 100;
const lagCeilingMs = 60_000;
const lagSample = 0.1;

let installed: TelemetryClient | undefined;
let activeMs = 0;
let lastInput = 0;
let lastTick = typeof performance === "undefined" ? 0 : performance.now();
const listeners = new Set<() => void>();

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** Whether optional telemetry is on: the client's flag; before start, the stored choice or the default. */
export function isTelemetryEnabled(): boolean {
  if (installed) return installed.isEnabled;
  try {
    const stored = storage()?.getItem(enabledKey);
    if (stored !== null && stored !== undefined) return stored === "true";
  } catch {
    // The default below.
  }
  return isDesktop;
}

/** Calls the listener whenever the flag may have changed; returns its removal. */
export function subscribeTelemetryEnabled(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function notify(): void {
  for (const listener of [...listeners]) quietly(listener);
}

function installationId(): string {
  const fresh = newUuid();
  try {
    const stored = storage()?.getItem(installationKey);
    if (isEventId(stored)) return stored;
    storage()?.setItem(installationKey, fresh);
  } catch {
    // This id then serves this page load only.
  }
  return fresh;
}

export function recordAppStart(): void {
  const agent = typeof navigator === "undefined" ? "" : navigator.userAgent ?? "";
  const environment = describeEnvironment(agent, isDesktop);
  const language = typeof document !== "undefined" && document.documentElement?.lang === "zh-CN" ? "zh-CN" : "en";
  installed?.record("app.start", {
    os: environment.os,
    runtime: environment.runtime,
    runtime_version: environment.runtime_version,
    os_version: environment.os_version,
    language,
    count: 1,
  });
}

/** The time from the start of navigation to now, as the start-up measurement. */
export function recordStartupTime(): void {
  telemetry.record("performance", { metric: "startup", duration_ms: performance.now(), sample_rate: 1 });
}

/** The user's switch for optional telemetry. */
export async function setTelemetryEnabled(on: boolean): Promise<void> {
  try {
    storage()?.setItem(enabledKey, on ? "true" : "false");
  } catch {
    // The choice then lasts for this page load.
  }
  const switching = installed ? installed.setEnabled(on).catch(() => undefined) : Promise.resolve();
  activeMs = 0;
  if (on) quietly(recordAppStart);
  notify();
  await switching;
}

function summaryTick(): void {
  quietly(() => {
    if (activeMs > 0) {
      installed?.record("app.active");
      installed?.record("usage.summary", { active_ms: activeMs, count: 1 });
    }
    activeMs = 0;
    installed?.summarize();
    return installed?.flush();
  });
}

function tick(): void {
  const now = performance.now();
  if (document.visibilityState === "visible" && now - lastInput < inputWindowMs) {
    activeMs += Math.min(now - lastTick, tickMs);
    const lag = now - lastTick - tickMs;
    if (lag > lagFloorMs && lag < lagCeilingMs && Math.random() < lagSample) {
      installed?.record("performance", { metric: "event_loop_lag", duration_ms: lag, sample_rate: lagSample });
    }
  }
  lastTick = now;
}

/** Starts telemetry once per page load; the transport is the network path of uploads. */
export function startTelemetry(transport: ServiceTransport = sendServiceRequest): void {
  if (installed) return;
  const enabled = isTelemetryEnabled();
  const installation = installationId();
  const browserStore = createBrowserEventStore();
  const store = isDesktop ? createDesktopEventStore(browserStore) : browserStore;
  const client = new TelemetryClient(isDesktop ? "desktop" : "web", installation, store, enabled, transport);
  installed = client;
  setTelemetryClient(client);

  if (enabled) quietly(recordAppStart);
  else quietly(() => client.setEnabled(false));
  telemetry.record("app.active");

  const input = () => {
    lastInput = performance.now();
  };
  for (const type of ["pointerdown", "keydown", "wheel"]) {
    document.addEventListener(type, input, { capture: true, passive: true });
  }
  window.addEventListener("error", () => telemetry.error("app", "UNHANDLED_ERROR"));
  window.addEventListener("unhandledrejection", () => telemetry.error("app", "UNHANDLED_REJECTION"));
  window.addEventListener("storage", (event) => {
    if (event.key !== enabledKey && event.key !== null) return;
    if (event.key === null) {
      // The whole storage was cleared: the key is gone too.
      quietly(() => client.setEnabled(false));
    } else {
      quietly(() => client.setEnabled(event.newValue === "true"));
    }
    notify();
  });
  setInterval(tick, tickMs);
  setInterval(summaryTick, summaryMs);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") summaryTick();
  });
  window.addEventListener("pagehide", summaryTick);
  window.addEventListener("online", () => quietly(() => client.flush()));
}
