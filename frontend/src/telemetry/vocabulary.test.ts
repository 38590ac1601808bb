import { afterEach, describe, expect, it, vi } from "vitest";
import { eventNames, filterAttributes, isEssentialEvent, isEventId, newUuid } from "./vocabulary";

afterEach(() => vi.unstubAllGlobals());

describe("filterAttributes", () => {
  const cases: [string, Record<string, unknown>, Record<string, unknown>][] = [
    ["a negative number is dropped", { duration_ms: -3 }, {}],
    ["a number above 1e12 is capped", { duration_ms: 2e12 }, { duration_ms: 1e12 }],
    ["a rate above 1 is capped", { sample_rate: 3 }, { sample_rate: 1 }],
    ["NaN and infinity are dropped", { count: Number.NaN, nodes: Infinity }, {}],
    ["a number given as text is dropped", { count: "5" }, {}],
    ["a code of a letter and a digit is kept", { code: "E1" }, { code: "E1" }],
    ["a lower-case code is dropped", { code: "e1" }, {}],
    ["a code starting with a digit is dropped", { code: "1E" }, {}],
    ["a code of 48 characters is kept", { code: "A".repeat(48) }, { code: "A".repeat(48) }],
    ["a code of 49 characters is dropped", { code: "A".repeat(49) }, {}],
    ["a version of four groups is kept", { os_version: "10.0.19045.3803" }, { os_version: "10.0.19045.3803" }],
    ["a version of five groups is dropped", { os_version: "10.0.19045.3803.1" }, {}],
    ["a version longer than 32 characters is dropped", { runtime_version: "1".repeat(33) }, {}],
    ["a listed text must match exactly", { os: "Linux", mode: "local", outcome: "ok" }, { mode: "local" }],
    ["unknown names are dropped", { path: "/home/me/secret.vellicor", os: "linux" }, { os: "linux" }],
    ["a listed name is not taken from the object's prototype", { toString: "x", constructor: 1 }, {}],
  ];
  it.each(cases)("%s", (_name, given, kept) => {
    expect(filterAttributes(given)).toEqual(kept);
  });

  it("keeps the given order", () => {
    expect(Object.keys(filterAttributes({ outcome: "success", operation: "local.save", mode: "local" }))).toEqual([
      "outcome",
      "operation",
      "mode",
    ]);
  });
});

describe("event names and ids", () => {
  it("has the ten names, two of them essential", () => {
    expect(eventNames).toHaveLength(10);
    expect(eventNames.filter(isEssentialEvent)).toEqual(["app.active", "error"]);
  });

  it.each([
    ["0b9f1c2e-8d4a-4c6b-9e2f-1a2b3c4d5e6f", true],
    ["0B9F1C2E-8D4A-4C6B-9E2F-1A2B3C4D5E6F", false],
    ["0b9f1c2e-8d4a-4c6b-9e2f-1a2b3c4d5e6", false],
    ["------------------------------------", true],
    [42, false],
  ])("isEventId(%j) is %s", (value, valid) => {
    expect(isEventId(value)).toBe(valid);
  });

  it("draws version-4 ids from random bytes when randomUUID is missing", () => {
    vi.stubGlobal("crypto", { getRandomValues: (bytes: Uint8Array) => bytes.fill(0xff) });
    expect(newUuid()).toBe("ffffffff-ffff-4fff-bfff-ffffffffffff");
    vi.stubGlobal("crypto", { getRandomValues: (bytes: Uint8Array) => bytes.fill(0) });
    expect(newUuid()).toBe("00000000-0000-4000-8000-000000000000");
  });
});
