// The telemetry queue of the desktop application: one file per event on disk,
// kept by the host. Events that an earlier page left in the browser store
// with source "desktop" are moved onto the disk once, before the first use.
import { invokeCommand } from "../host/bridge";
import type { TelemetryStore } from "./client";
import { isEventId, type TelemetryEvent } from "./vocabulary";

export type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export function createDesktopEventStore(
  browser: TelemetryStore,
  invoke: Invoke = (command, args) => invokeCommand(command, args),
): TelemetryStore {
  let moving: Promise<void> | undefined;

  const moveOnce = async () => {
    let events: TelemetryEvent[] = [];
    try {
      events = await browser.list();
    } catch {
      events = [];
    }
    for (const event of events) {
      if (event?.source !== "desktop" || !isEventId(event.event_id)) continue;
      await invoke("telemetry_put", { event });
      await browser.remove([event.event_id]);
    }
  };
  const moved = () => {
    if (!moving) {
      moving = moveOnce();
      // After a failure the move runs again at the next use.
      moving.catch(() => (moving = undefined));
    }
    return moving;
  };

  const list = async () => {
    await moved();
    return (await invoke("telemetry_list")) as TelemetryEvent[];
  };
  const remove = async (ids: string[]) => {
    await moved();
    if (ids.length === 0) return;
    await invoke("telemetry_remove", { ids });
  };
  return {
    list,
    async put(event) {
      await moved();
      await invoke("telemetry_put", { event });
    },
    remove,
    async clear() {
      const events = await list();
      await remove(events.map((event) => event.event_id));
    },
  };
}
