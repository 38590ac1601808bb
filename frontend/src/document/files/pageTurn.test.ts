import { afterEach, describe, expect, it, vi } from "vitest";
import { pauseWhenLong } from "./pageTurn";

afterEach(() => vi.restoreAllMocks());

describe("a pause that turns the page only after long work", () => {
  // Each step: the ms of work before the pause, and whether a task queued
  // before the pause runs before the work goes on.
  it.each([
    ["short steps never turn the page", [[10, false], [20, false], [15, false]]],
    ["work past the budget turns it, and the budget starts again after the turn", [[30, false], [30, true], [10, false], [45, true], [49, false]]],
    ["one long step turns it at once", [[80, true], [0, false]]],
  ] as const)("%s", async (_, steps) => {
    let clock = 5000;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    const pause = pauseWhenLong(50);
    for (const [work, turns] of steps) {
      clock += work;
      let otherTaskRan = false;
      const other = setTimeout(() => (otherTaskRan = true), 0);
      await pause();
      clearTimeout(other);
      expect(otherTaskRan, `after ${work} ms`).toBe(turns);
    }
  });
});
