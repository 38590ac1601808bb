import { describe, expect, it } from "vitest";
import { wiresNear } from "./nearWires";
import type { SnapLookupNode } from "./snapRecord";

const card = (id: string, x: number, y: number): SnapLookupNode => ({ id, type: "task", data: {}, measured: { width: 100, height: 50 }, internals: { positionAbsolute: { x, y } } });
// A view of 1,000 by 600 at the origin; "in" lies inside it, the others around it.
const lookup = new Map(
  [card("in", 400, 300), card("left", -2000, 300), card("right", 3000, 300), card("above", 400, -2000), card("below", 400, 3000), card("corner", 3000, 3000), card("upper", -3000, -2000)].map((node) => [node.id, node]),
);
const region = { x: 0, y: 0, width: 1000, height: 600 };
const wire = (id: string, source: string, target: string, hidden?: boolean) => ({ id, source, target, ...(hidden ? { hidden } : {}) });

describe("the wires near the view", () => {
  it.each([
    { wire: wire("w", "in", "right"), near: true, why: "one end in view" },
    { wire: wire("w", "left", "right"), near: true, why: "crossing the view" },
    { wire: wire("w", "above", "below"), near: true, why: "crossing the view the other way" },
    { wire: wire("w", "right", "corner"), near: false, why: "both ends beside the view" },
    { wire: wire("w", "upper", "above"), near: false, why: "both ends above the view" },
    { wire: wire("w", "in", "gone"), near: false, why: "an end not in the lookup" },
    { wire: wire("w", "in", "right", true), near: false, why: "hidden" },
  ])("$why: $near", ({ wire: given, near }) => {
    expect(wiresNear([given], lookup, region, new Set())).toEqual(near ? [given] : []);
  });

  it("keeps every wire of a moved node, and the wires' order", () => {
    const wires = [wire("a", "right", "corner"), wire("b", "in", "right"), wire("c", "upper", "above")];
    expect(wiresNear(wires, lookup, region, new Set(["corner", "above"])).map((item) => item.id)).toEqual(["a", "b", "c"]);
  });
});
