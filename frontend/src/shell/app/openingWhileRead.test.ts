import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { openingWhileRead } from "./openingWhileRead";

/** A read that the test finishes by hand. */
function pendingRead<T>() {
  let finish!: (value: T) => void;
  let fail!: (error: unknown) => void;
  const promise = new Promise<T>((resolve, reject) => {
    finish = resolve;
    fail = reject;
  });
  return { read: () => promise, finish, fail };
}

const goesOn = (result: string | null) => result !== null;

describe("the opening notice while a chosen project file is read", () => {
  let changes: boolean[];
  const setOpening = (opening: boolean) => changes.push(opening);

  beforeEach(() => {
    changes = [];
    (globalThis as { window?: EventTarget }).window = new EventTarget();
  });
  afterEach(() => {
    delete (globalThis as { window?: EventTarget }).window;
  });

  it("waits for the window's focus to come back from the dialog, then stays up for the open that goes on", async () => {
    const pending = pendingRead<string | null>();
    const opened = openingWhileRead(pending.read, setOpening, { dialog: true, goesOn });
    expect(changes).toEqual([]);
    window.dispatchEvent(new Event("focus"));
    expect(changes).toEqual([true]);
    pending.finish("contents");
    expect(await opened).toBe("contents");
    expect(changes).toEqual([true]);
  });

  it.each([
    ["a cancelled dialog", true, (pending: ReturnType<typeof pendingRead<string | null>>) => pending.finish(null)],
    ["a failed read", true, (pending: ReturnType<typeof pendingRead<string | null>>) => pending.fail("无法读取项目")],
    ["a failed read without a dialog", false, (pending: ReturnType<typeof pendingRead<string | null>>) => pending.fail("无法读取项目")],
  ] as const)("lowers the notice after %s", async (_name, dialog, end) => {
    const pending = pendingRead<string | null>();
    const opened = openingWhileRead(pending.read, setOpening, { dialog, goesOn }).catch(() => "failed");
    if (dialog) window.dispatchEvent(new Event("focus"));
    end(pending);
    await opened;
    expect(changes).toEqual([true, false]);
  });

  it("raises the notice at once without a dialog, and not again on a later focus", async () => {
    const pending = pendingRead<string | null>();
    const opened = openingWhileRead(pending.read, setOpening, { dialog: false, goesOn });
    expect(changes).toEqual([true]);
    pending.finish("contents");
    await opened;
    window.dispatchEvent(new Event("focus"));
    expect(changes).toEqual([true]);
  });

  it("leaves the notice alone when the dialog is answered before the window has its focus back", async () => {
    const pending = pendingRead<string | null>();
    const opened = openingWhileRead(pending.read, setOpening, { dialog: true, goesOn });
    pending.finish(null);
    await opened;
    window.dispatchEvent(new Event("focus"));
    expect(changes).toEqual([]);
  });
});
