import { describe, expect, it } from "vitest";
import { canAddColor, paletteMenuPlace } from "./paletteColors";
import { clampInspectorWidth } from "./inspectorWidth";

describe("clampInspectorWidth", () => {
  it.each([
    ["widened by a key", 290 + 16, 612, 306],
    ["narrowed below the minimum", 250 - 16, 900, 240],
    ["beyond half the workspace", 700, 1001, 500],
    ["rounded", 300.6, 1000, 301],
  ])("%s", (_, width, workspace, expected) => {
    expect(clampInspectorWidth(width, workspace)).toBe(expected);
  });
});

describe("canAddColor", () => {
  it.each([
    ["a palette colour in upper case", "#6EDEC4", [], false],
    ["a custom colour already kept", "#123456", ["#123456"], false],
    ["a custom colour in another case", "#ABCDEF", ["#abcdef"], false],
    ["a new colour", "#123456", ["#abcdef"], true],
  ])("%s", (_, color, custom, expected) => {
    expect(canAddColor(color, custom)).toBe(expected);
  });
});

describe("paletteMenuPlace", () => {
  const palette = { left: 100, top: 50, width: 200, bottom: 110 };
  it("keeps the menu within the palette's left and right edges", () => {
    expect(paletteMenuPlace(palette, { left: 110, top: 50, width: 26, bottom: 76 })).toEqual({ left: 10, top: 30 });
    expect(paletteMenuPlace(palette, { left: 280, top: 80, width: 26, bottom: 106 })).toEqual({ left: 84, top: 60 });
    expect(paletteMenuPlace({ ...palette, width: 90 }, { left: 150, top: 50, width: 26, bottom: 76 })).toEqual({ left: 0, top: 30 });
  });
});
