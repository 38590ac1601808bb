import { describe, expect, it } from "vitest";
import { computePngExportSize } from "./pngExportSize";

const bounds = (width: number, height: number) => ({ x: -16, y: -16, width, height });

describe("computePngExportSize", () => {
  it.each([
    ["twice the canvas when it fits", 1000, 500, 8, 8, { width: 2320, height: 1160, scale: 2, marginX: 160, marginY: 80 }],
    ["margins of 0 give the content at scale 2", 1000, 500, 0, 0, { width: 2000, height: 1000, scale: 2, marginX: 0, marginY: 0 }],
    ["halves of a margin round up", 1000, 500, 0.05, 0.1, { width: 2002, height: 1002, scale: 2, marginX: 1, marginY: 1 }],
  ])("%s", (_name, width, height, px, py, expected) => {
    expect(computePngExportSize(bounds(width, height), px, py)).toEqual(expected);
  });

  it.each([
    ["the side limit decides", 5000, 1000, 0, 0, 8192, 1639],
    ["the area limit decides", 4000, 4000, 0, 0, 4096, 4096],
    ["the area limit with margins", 4000, 4000, 8, 8, 4095, 4095],
    ["a content one unit wider than tall", 2049, 2048, 0, 0, 4097, 4095],
  ])("%s: the largest scale below 2 that fits", (_name, width, height, px, py, pictureWidth, pictureHeight) => {
    const size = computePngExportSize(bounds(width, height), px, py)!;
    expect([size.width, size.height]).toEqual([pictureWidth, pictureHeight]);
    expect(size.scale).toBeLessThan(2);
    expect(size.width * size.height).toBeLessThanOrEqual(16_777_216);
  });

  it.each([
    ["a negative margin", -1, 8],
    ["a huge margin", 1e9, 8],
    ["a margin that is not a number", Number.NaN, 8],
    ["an infinite margin", 8, Number.POSITIVE_INFINITY],
  ])("gives no size for %s", (_name, px, py) => {
    expect(computePngExportSize(bounds(1000, 500), px, py)).toBeUndefined();
  });
});
