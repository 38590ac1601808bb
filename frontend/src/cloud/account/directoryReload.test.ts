import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CloudUser } from "../schemas";
import { reloadWait, scheduleDirectoryReload, type DirectoryClock } from "./directoryReload";
import { cloudUser } from "./fixtures/users";

const serverTime = 1_700_000_000;

const account = cloudUser;

describe("automatic directory reload", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function schedule(users: CloudUser[], retryAt = 0) {
    const now = performance.now();
    const clock: DirectoryClock = { serverTime, timeZone: "UTC", receivedAt: now };
    const reload = vi.fn();
    const cancel = scheduleDirectoryReload(users, clock, retryAt, now, reload);
    return { reload, cancel, now };
  }

  it("reloads when a sign-in lock ends 10 s ahead, not before", () => {
    const { reload } = schedule([account({ loginLockedUntil: serverTime + 10 })]);
    vi.advanceTimersByTime(9999);
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("waits 30 s after a failed load even when an expiry is due in 1 s", () => {
    const now = performance.now();
    const { reload } = schedule([account({ expiresAt: serverTime + 1 })], now + 30000);
    vi.advanceTimersByTime(29999);
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("caps a wait of 40 days at the largest timer delay", () => {
    const { reload } = schedule([account({ expiresAt: serverTime + 40 * 86400 })]);
    vi.advanceTimersByTime(2147483646);
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("sets no timer for what is already past or for the locks of disabled and expired accounts", () => {
    const { reload } = schedule([
      account({ loginLockedUntil: serverTime - 5 }),
      account({ expiresAt: serverTime - 1 }),
      account({ active: false, loginLockedUntil: serverTime + 10 }),
      account({ expiresAt: serverTime, loginLockedUntil: serverTime + 10 }),
    ]);
    vi.advanceTimersByTime(3 * 2147483647);
    expect(reload).not.toHaveBeenCalled();
  });

  it("stops when cancelled", () => {
    const { reload, cancel } = schedule([account({ expiresAt: serverTime + 2 })]);
    cancel();
    vi.advanceTimersByTime(5000);
    expect(reload).not.toHaveBeenCalled();
  });
});

describe("reloadWait", () => {
  const clock: DirectoryClock = { serverTime, timeZone: "UTC", receivedAt: 1000 };
  it.each<[string, Partial<CloudUser>[], number, number, number | undefined]>([
    ["counts the time since the reply", [{ expiresAt: serverTime + 10 }], 0, 4000, 7000],
    ["never sooner than 50 ms", [{ expiresAt: serverTime + 1 }], 0, 5000, 50],
    ["the earliest of several", [{ expiresAt: serverTime + 100 }, { loginLockedUntil: serverTime + 20 }], 0, 1000, 20000],
    ["nothing due", [{}], 0, 1000, undefined],
  ])("%s", (_name, users, retryAt, now, expected) => {
    expect(reloadWait(users.map(account), clock, retryAt, now)).toBe(expected);
  });
});
