import { describe, expect, it } from "vitest";
import { holdSurface, surfacesMounted, surfacesPending } from "./surfaceMount";

/** Whether the promise has settled once the microtasks queued so far have run. */
async function settled(promise: Promise<void>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await Promise.resolve();
  await Promise.resolve();
  return done;
}

describe("surfaces still to come", () => {
  it("are waited for until the last one mounts, however often each says so", async () => {
    expect(await settled(surfacesMounted())).toBe(true);
    const first = holdSurface();
    const second = holdSurface();
    const waiting = surfacesMounted();
    first();
    first();
    expect(surfacesPending()).toBe(true);
    expect(await settled(waiting)).toBe(false);
    second();
    expect(surfacesPending()).toBe(false);
    expect(await settled(waiting)).toBe(true);
    expect(await settled(surfacesMounted())).toBe(true);
  });
});
