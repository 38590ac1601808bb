import { afterEach, describe, expect, it, vi } from "vitest";
import { nextPageTurn, pauseWhenLong } from "./pageTurn";

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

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
      expect(pause.due()).toBe(turns);
      let otherTaskRan = false;
      const other = setTimeout(() => (otherTaskRan = true), 0);
      await pause();
      clearTimeout(other);
      expect(otherTaskRan, `after ${work} ms`).toBe(turns);
    }
  });
});

describe("a pause's turn and the page's frames", () => {
  const longWork = () => {
    let clock = 5000;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 60));
  };

  it("waits for the next frame when none was drawn since the last turn, and only turns when one was", async () => {
    longWork();
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal("document", { visibilityState: "visible" });
    const drawFrame = () => frames.splice(0).forEach((callback) => callback(performance.now()));
    const pause = pauseWhenLong(50);

    let resumed = false;
    const first = pause().then(() => (resumed = true));
    for (let turn = 0; turn < 5; turn++) await nextPageTurn();
    expect(resumed, "before a frame").toBe(false);
    drawFrame();
    await first;

    // A frame drawn during the next step: the pause then only turns the page.
    drawFrame();
    resumed = false;
    const second = pause().then(() => (resumed = true));
    await nextPageTurn();
    await nextPageTurn();
    expect(resumed).toBe(true);
    await second;
  });

  it("does not wait for frames in a hidden page", async () => {
    longWork();
    vi.stubGlobal("requestAnimationFrame", () => 0);
    vi.stubGlobal("document", { visibilityState: "hidden" });
    const pause = pauseWhenLong(50);
    let resumed = false;
    const turn = pause().then(() => (resumed = true));
    await nextPageTurn();
    await nextPageTurn();
    expect(resumed).toBe(true);
    await turn;
  });
});
