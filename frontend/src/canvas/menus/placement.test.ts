import { describe, expect, it } from "vitest";
import { clampIntoWindow, submenuPlace } from "./placement";
import { menuLevels, type MenuItem } from "./menuModel";

const windowSize = { width: 800, height: 600 };
const box = (left: number, top: number, width: number, height: number) => ({
  left,
  top,
  width,
  height,
  right: left + width,
  bottom: top + height,
});

describe("clampIntoWindow", () => {
  it.each([
    ["inside", 100, 100, { left: 100, top: 100 }],
    ["at the bottom-right corner", 799, 599, { left: 800 - 150 - 4, top: 600 - 200 - 4 }],
    ["beyond the top-left", -20, -3, { left: 4, top: 4 }],
  ])("%s", (_, left, top, expected) => {
    expect(clampIntoWindow(left, top, { width: 150, height: 200 }, windowSize)).toEqual(expected);
  });
});

describe("submenuPlace", () => {
  it("opens to the right when it fits, overlapping 1 px, 4 px above the entry", () => {
    expect(submenuPlace(box(100, 50, 200, 300), 180, 90, 800, false)).toEqual({ side: "right", left: 299, top: 86, width: undefined });
  });

  it("opens towards the wider side when it fits on neither, the right on a tie", () => {
    expect(submenuPlace(box(500, 50, 200, 300), 400, 90, 800, false)).toMatchObject({ side: "left", left: 500 - 400 + 1 });
    expect(submenuPlace(box(200, 50, 396, 300), 300, 90, 800, false)).toMatchObject({ side: "right" });
  });

  it("narrows a submenu of a button menu to the room plus one", () => {
    // Room on the right: 800 - 700 - 4 = 96; on the left: 496.
    expect(submenuPlace(box(500, 50, 200, 300), 600, 90, 800, true)).toEqual({ side: "left", left: 500 - 497 + 1, top: 86, width: 497 });
    expect(submenuPlace(box(500, 50, 200, 300), 600, 90, 800, false).width).toBeUndefined();
  });
});

describe("menuLevels", () => {
  const items: MenuItem[] = [
    { label: "A", children: [{ label: "A1", children: [{ label: "A1x" }] }] },
    { id: "b", label: "B", children: () => [], emptyLabel: "nothing" },
    { label: "C", run: () => {} },
  ];

  it("follows the open path and stops at the first entry that cannot be found", () => {
    const levels = menuLevels("Menu", items, [
      { id: "A", trigger: null },
      { id: "A1", trigger: null },
      { id: "missing", trigger: null },
    ]);
    expect(levels.map((level) => level.label)).toEqual(["Menu", "A", "A1"]);
  });

  it("takes a function's list from the loaded entry and the opener's empty label", () => {
    expect(menuLevels("Menu", items, [{ id: "b", trigger: null, loaded: [] }])[1]).toEqual({ id: "b", label: "B", items: [], emptyLabel: "nothing" });
    expect(menuLevels("Menu", items, [{ id: "b", trigger: null }])).toHaveLength(1);
    expect(menuLevels("Menu", items, [{ id: "C", trigger: null }])).toHaveLength(1);
  });
});
