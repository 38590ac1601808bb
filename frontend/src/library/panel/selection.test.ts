import { describe, expect, it } from "vitest";
import { selectEntry, type PanelSelection } from "./selection";

const shown = ["a", "b", "c", "d", "e"];
const pick = (ids: string[], anchor?: string): PanelSelection => ({ ids: new Set(ids), anchor });
const click = (id: string, shift = false, toggle = false) => ({ id, shift, toggle });

describe("panel selection", () => {
  it.each([
    ["a plain click picks one entry", pick(["a", "b"], "a"), click("c"), ["c"], "c"],
    ["Ctrl adds an entry", pick(["a"], "a"), click("c", false, true), ["a", "c"], "c"],
    ["Ctrl removes a picked entry", pick(["a", "c"], "a"), click("c", false, true), ["a"], "c"],
    ["Shift takes the range from the anchor, either way", pick(["d"], "d"), click("b", true), ["b", "c", "d"], "d"],
    ["Shift with Ctrl adds the range", pick(["a"], "e"), click("d", true, true), ["a", "d", "e"], "e"],
    ["Shift without an anchor picks just the entry", pick([]), click("c", true), ["c"], "c"],
    ["Shift from an anchor no longer shown picks just the entry", pick(["x"], "x"), click("c", true), ["c"], "c"],
  ])("%s", (_name, current, event, ids, anchor) => {
    const next = selectEntry(current, event, shown);
    expect([...next.ids].sort()).toEqual(ids);
    expect(next.anchor).toBe(anchor);
  });
});
