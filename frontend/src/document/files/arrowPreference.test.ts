import { afterEach, describe, expect, it, vi } from "vitest";
import { readWireArrowPreference, writeWireArrowPreference } from "./arrowPreference";
import { FakeStorage } from "./fixtures/fakes";

afterEach(() => vi.unstubAllGlobals());

describe("wire arrow preference", () => {
  it.each([
    ["none", "none"],
    ["reverse", "reverse"],
    ["both", "both"],
    ["parallel", "parallel"],
    ["forward", "forward"],
    ["Forward", "forward"],
    ['"both"', "forward"],
    ["", "forward"],
  ])("reads the stored word %j as %j", (stored, expected) => {
    const storage = new FakeStorage();
    storage.setItem("vellicor.wire-arrow", stored);
    vi.stubGlobal("localStorage", storage);
    expect(readWireArrowPreference()).toBe(expected);
  });

  it("stores the plain word and falls back to forward without storage", () => {
    const storage = new FakeStorage();
    vi.stubGlobal("localStorage", storage);
    expect(readWireArrowPreference()).toBe("forward");
    writeWireArrowPreference("parallel");
    expect(storage.items.get("vellicor.wire-arrow")).toBe("parallel");
    expect(readWireArrowPreference()).toBe("parallel");
    storage.failing = true;
    expect(() => writeWireArrowPreference("none")).not.toThrow();
    expect(readWireArrowPreference()).toBe("forward");
    vi.stubGlobal("localStorage", undefined);
    expect(readWireArrowPreference()).toBe("forward");
  });
});
