import { describe, expect, it, vi } from "vitest";
import type { TelemetryStore } from "./client";
import { createDesktopEventStore } from "./desktopStore";
import type { TelemetryEvent } from "./vocabulary";

const ids = ["0b9f1c2e-8d4a-4c6b-9e2f-1a2b3c4d5e6f", "1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f", "2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f6a"];
const event = (event_id: string, source = "desktop") => ({ event_id, source, name: "app.active" }) as unknown as TelemetryEvent;

function browserStore(events: TelemetryEvent[]): TelemetryStore & { events: TelemetryEvent[] } {
  const store = {
    events,
    list: vi.fn(async () => [...store.events]),
    put: vi.fn(async () => undefined),
    remove: vi.fn(async (gone: string[]) => {
      store.events = store.events.filter((item) => !gone.includes(item.event_id));
    }),
    clear: vi.fn(async () => undefined),
  };
  return store;
}

describe("the desktop event store", () => {
  it("moves desktop events with valid ids from the browser store once, one by one, before any use", async () => {
    const browser = browserStore([event(ids[0]), event(ids[1], "web"), event("BAD"), event(ids[2])]);
    const calls: [string, unknown][] = [];
    const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
      calls.push([command, args]);
      return command === "telemetry_list" ? [] : null;
    });
    const store = createDesktopEventStore(browser, invoke);
    await Promise.all([store.list(), store.put(event(ids[1])), store.remove([])]);
    await store.list();
    expect(calls).toEqual([
      ["telemetry_put", { event: event(ids[0]) }],
      ["telemetry_put", { event: event(ids[2]) }],
      ["telemetry_list", undefined],
      ["telemetry_put", { event: event(ids[1]) }],
      ["telemetry_list", undefined],
    ]);
    expect(vi.mocked(browser.remove).mock.calls).toEqual([[[ids[0]]], [[ids[2]]]]);
    expect(browser.events.map((item) => item.event_id)).toEqual([ids[1], "BAD"]);
  });

  it("fails the waiting operation when the move fails and runs the move again at the next use", async () => {
    const browser = browserStore([event(ids[0])]);
    let hostDown = true;
    const invoke = vi.fn(async (command: string) => {
      if (hostDown && command === "telemetry_put") throw "disk full";
      return command === "telemetry_list" ? [event(ids[0])] : null;
    });
    const store = createDesktopEventStore(browser, invoke);
    await expect(store.list()).rejects.toBe("disk full");
    hostDown = false;
    await expect(store.list()).resolves.toEqual([event(ids[0])]);
    expect(browser.events).toEqual([]);
  });

  it("clears by listing and removing in one call", async () => {
    const invoke = vi.fn(async (command: string) => (command === "telemetry_list" ? [event(ids[0]), event(ids[1])] : null));
    const store = createDesktopEventStore(browserStore([]), invoke);
    await store.clear();
    expect(invoke.mock.calls).toEqual([["telemetry_list"], ["telemetry_remove", { ids: [ids[0], ids[1]] }]]);
  });
});
