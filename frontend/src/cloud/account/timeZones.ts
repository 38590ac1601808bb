// Wall-clock time in a named time zone: printing an instant as the text a
// local date-time field holds, and finding the instant a typed text means.
// The arithmetic never reads the machine's own zone.

/** The unit of the offset probes of zonedToEpoch: one hour in seconds. */
export const timeZoneProbeStep = 3600;

export const presetTimeZones = ["UTC", "Asia/Shanghai", "Asia/Tokyo", "America/New_York", "America/Los_Angeles", "Europe/London"] as const;

const zoneFormatters = new Map<string, Intl.DateTimeFormat>();

/** One formatter per zone, made once: its output does not depend on the interface language. */
export function zoneFormatter(zone: string): Intl.DateTimeFormat {
  let formatter = zoneFormatters.get(zone);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat("en-GB", {
      calendar: "iso8601",
      numberingSystem: "latn",
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
      timeZone: zone,
    });
    zoneFormatters.set(zone, formatter);
  }
  return formatter;
}

/** The instant as "YYYY-MM-DDTHH:MM:SS" on the wall clock of the zone. */
export function formatInZone(epochSeconds: number, zone: string): string {
  const parts: Record<string, string> = {};
  for (const part of zoneFormatter(zone).formatToParts(epochSeconds * 1000)) parts[part.type] = part.value;
  return `${parts.year.padStart(4, "0")}-${parts.month}-${parts.day}T${parts.hour}:${parts.minute}:${parts.second}`;
}

const wallClockPattern = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$/;

/**
 * The text read as a UTC instant in epoch seconds, or undefined unless it is
 * exactly the canonical form of a real instant (no 30 February, no missing
 * seconds, no year beyond 9999). The explicit "Z" keeps the machine's zone
 * out, and ISO parsing keeps years 0 to 99 as written.
 */
export function parseWallClock(text: string): number | undefined {
  if (!wallClockPattern.test(text)) return undefined;
  const ms = Date.parse(`${text}Z`);
  if (!Number.isFinite(ms)) return undefined;
  if (new Date(ms).toISOString().slice(0, 19) !== text) return undefined;
  return ms / 1000;
}

/**
 * The epoch seconds at which the zone's wall clock shows the text, or
 * undefined when it never does (a daylight-saving gap). A repeated hour gives
 * its first occurrence as "from" and its last as "to".
 */
export function zonedToEpoch(text: string, zone: string, kind: "from" | "to"): number | undefined {
  const full = text.length === 16 ? `${text}:00` : text;
  const wall = parseWallClock(full);
  if (wall === undefined) return undefined;
  const candidates: number[] = [];
  for (const hours of [-36, -24, -12, 0, 12, 24, 36]) {
    const probe = wall + hours * timeZoneProbeStep;
    const shown = parseWallClock(formatInZone(probe, zone));
    if (shown === undefined) continue;
    const candidate = wall - (shown - probe);
    if (formatInZone(candidate, zone) === full) candidates.push(candidate);
  }
  if (candidates.length === 0) return undefined;
  return kind === "from" ? Math.min(...candidates) : Math.max(...candidates);
}

/** The zones the platform lists that are not presets, in its order; none when it cannot list them. */
export function otherTimeZones(): string[] {
  const supported = (Intl as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf;
  if (typeof supported !== "function") return [];
  try {
    const presets = new Set<string>(presetTimeZones);
    return supported("timeZone").filter((zone) => !presets.has(zone));
  } catch {
    return [];
  }
}
