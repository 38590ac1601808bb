import { describe, expect, it } from "vitest";
import { prefixSums, trackIndexAt, visibleTrackRange } from "./tableTracks";

describe("table tracks", () => {
  const rows = prefixSums(new Array(100).fill(32));

  it("sums sizes from 0", () => {
    expect(prefixSums([3, 4, 5])).toEqual([0, 3, 7, 12]);
  });

  it.each([
    [-5, 0],
    [0, 0],
    [31.9, 0],
    [32, 1],
    [1000, 31],
    [3200, 99],
    [99999, 99],
  ])("finds the track at %d: %d", (position, index) => {
    expect(trackIndexAt(rows, position)).toBe(index);
  });

  it("renders the visible tracks plus two on each side", () => {
    const range = visibleTrackRange(rows, 1000, 200);
    expect(range[0]).toBe(29);
    expect(range.at(-1)).toBe(trackIndexAt(rows, 1200) + 2);
  });

  it("renders 0 … 2 before the view is measured, fewer for small tables", () => {
    expect(visibleTrackRange(rows, 0, 0)).toEqual([0, 1, 2]);
    expect(visibleTrackRange(prefixSums([32]), 0, 0)).toEqual([0]);
  });

  it("adds pinned tracks in order, ignoring those out of range", () => {
    expect(visibleTrackRange(rows, 0, 0, 50, undefined, 1, 500, -1)).toEqual([0, 1, 2, 50]);
  });
});
