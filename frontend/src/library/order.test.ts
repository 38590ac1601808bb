import { afterEach, describe, expect, it, vi } from "vitest";

// Each case takes a fresh copy of the module, whose collator is made once.
const freshOrder = async () => {
  vi.resetModules();
  return import("./order");
};

/** Counts the collators made from here on; each is a real one. */
const countCollators = () => {
  const Real = Intl.Collator;
  return vi.spyOn(Intl, "Collator").mockImplementation(function (...args: ConstructorParameters<typeof Intl.Collator>) {
    return new Real(...args);
  } as never);
};

describe("the library's text order", () => {
  afterEach(() => vi.restoreAllMocks());

  it("makes its collator when prepared, so that a later sort makes none", async () => {
    const order = await freshOrder();
    const made = countCollators();
    order.prepareTextOrder();
    expect(made).toHaveBeenCalledTimes(1);
    expect(["b", "a", "c"].sort(order.compareText)).toEqual(["a", "b", "c"]);
    order.prepareTextOrder();
    expect(made).toHaveBeenCalledTimes(1);
  });

  it("still makes it at the first comparison when not prepared", async () => {
    const order = await freshOrder();
    const made = countCollators();
    expect(order.compareText("a", "b")).toBeLessThan(0);
    expect(made).toHaveBeenCalledTimes(1);
  });
});
