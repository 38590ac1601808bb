import { afterEach, describe, expect, it } from "vitest";
import { formatInZone, parseWallClock, zonedToEpoch } from "./timeZones";

describe("parseWallClock", () => {
  it.each([
    ["2024-02-29T00:00:00", Date.UTC(2024, 1, 29) / 1000],
    ["1970-01-01T00:00:00", 0],
    ["0050-06-01T12:00:00", -60576206400],
    ["0001-01-01T00:00:00", -62135596800],
    ["9999-12-31T23:59:59", 253402300799],
  ])("reads %s as a UTC instant", (text, expected) => {
    expect(parseWallClock(text)).toBe(expected);
  });

  it.each(["2023-02-29T00:00:00", "2024-04-31T00:00:00", "2024-01-01T24:00:00", "2024-01-01T10:00", "+10000-01-01T00:00:00", "2024-1-01T00:00:00", "", "2024-01-01 00:00:00", "2024-01-01T00:00:00Z"])(
    "refuses %j",
    (text) => {
      expect(parseWallClock(text)).toBeUndefined();
    },
  );
});

describe("the machine's own time zone", () => {
  const saved = process.env.TZ;
  afterEach(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });

  it.each(["America/New_York", "Asia/Tokyo", "Pacific/Kiritimati"])("changes nothing in %s", (zone) => {
    process.env.TZ = zone;
    // A time inside New York's spring-forward gap exists in UTC and in Tokyo.
    expect(parseWallClock("2021-03-14T02:30:00")).toBe(Date.UTC(2021, 2, 14, 2, 30) / 1000);
    expect(zonedToEpoch("2021-03-14T02:30:00", "UTC", "from")).toBe(Date.UTC(2021, 2, 14, 2, 30) / 1000);
    expect(zonedToEpoch("2021-03-14T16:30:00", "Asia/Tokyo", "to")).toBe(Date.UTC(2021, 2, 14, 7, 30) / 1000);
    expect(zonedToEpoch("2021-03-14T02:30:00", "America/New_York", "from")).toBeUndefined();
  });
});

describe("formatInZone", () => {
  it.each([
    [0, "UTC", "1970-01-01T00:00:00"],
    [0, "Asia/Tokyo", "1970-01-01T09:00:00"],
    [1615705200, "America/New_York", "2021-03-14T03:00:00"],
    [253402300799, "UTC", "9999-12-31T23:59:59"],
  ])("prints %d in %s as %s", (epoch, zone, text) => {
    expect(formatInZone(epoch, zone)).toBe(text);
  });
});

describe("zonedToEpoch", () => {
  it("finds nothing for a time inside the spring-forward gap", () => {
    expect(zonedToEpoch("2021-03-14T02:30", "America/New_York", "from")).toBeUndefined();
    expect(zonedToEpoch("2021-03-14T02:30:00", "America/New_York", "to")).toBeUndefined();
  });

  it("takes the first occurrence of a repeated hour as a start and the last as an end", () => {
    const from = zonedToEpoch("2021-11-07T01:30", "America/New_York", "from");
    const to = zonedToEpoch("2021-11-07T01:30", "America/New_York", "to");
    expect(from).toBe(Date.UTC(2021, 10, 7, 5, 30) / 1000);
    expect(to).toBe(Date.UTC(2021, 10, 7, 6, 30) / 1000);
  });

  it.each([
    ["2024-02-29T00:00:00", "UTC", Date.UTC(2024, 1, 29) / 1000],
    ["2024-02-29T09:00:00", "Asia/Tokyo", Date.UTC(2024, 1, 29) / 1000],
    ["2024-07-01T12:00", "Europe/London", Date.UTC(2024, 6, 1, 11) / 1000],
    ["2024-07-01T12:00:00", "Europe/London", Date.UTC(2024, 6, 1, 11) / 1000],
    ["2024-01-15T08:00:00", "Asia/Shanghai", Date.UTC(2024, 0, 15) / 1000],
  ])("reads %s in %s", (text, zone, expected) => {
    expect(zonedToEpoch(text, zone, "from")).toBe(expected);
    expect(zonedToEpoch(text, zone, "to")).toBe(expected);
  });

  it.each(["2023-02-29T00:00:00", "2023-02-29T00:00", "not a time"])("refuses %j", (text) => {
    expect(zonedToEpoch(text, "UTC", "from")).toBeUndefined();
  });

  it("keeps years below 100 as written", () => {
    const epoch = zonedToEpoch("0050-06-01T12:00:00", "UTC", "from");
    expect(epoch).toBeDefined();
    expect(formatInZone(epoch!, "UTC")).toBe("0050-06-01T12:00:00");
    expect(formatInZone(epoch!, "UTC").startsWith("19")).toBe(false);
  });

  it("gives back the text when the instant is printed in the same zone", () => {
    for (const zone of ["America/Los_Angeles", "Asia/Shanghai", "Europe/London"]) {
      for (const epoch of [1700000000, 1711846800, 1616900400]) {
        expect(zonedToEpoch(formatInZone(epoch, zone), zone, "from")).toBe(epoch);
      }
    }
  });
});
