// When the user directory must be read again by itself: at the next account
// expiry or sign-in lock end, so the table's state stays true.
import type { CloudUser } from "../schemas";
import { isExpired } from "./userOrder";

/** The largest delay a timer accepts. */
export const longestTimerDelay = 2147483647;
/** After a failed load the next automatic one waits at least this long. */
export const failedLoadRetryDelay = 30000;

export interface DirectoryClock {
  /** The service's clock at the reply, epoch seconds. */
  serverTime: number;
  timeZone: string;
  /** The page's monotonic clock (ms) when the reply arrived. */
  receivedAt: number;
}

/** The next instant (epoch seconds) after the server time at which an account's state changes. */
export function nextDueInstant(users: readonly CloudUser[], serverTime: number): number | undefined {
  let due: number | undefined;
  const consider = (value: number | null) => {
    if (value !== null && value > serverTime && (due === undefined || value < due)) due = value;
  };
  for (const user of users) {
    consider(user.expiresAt);
    if (user.active && !isExpired(user, serverTime)) consider(user.loginLockedUntil);
  }
  return due;
}

/**
 * The wait (ms) before the automatic reload, or undefined when nothing falls
 * due: never under 50 ms, never before the retry time, never over the
 * largest timer delay.
 */
export function reloadWait(users: readonly CloudUser[], clock: DirectoryClock, retryAt: number, now: number): number | undefined {
  const due = nextDueInstant(users, clock.serverTime);
  if (due === undefined) return undefined;
  const delay = (due - clock.serverTime) * 1000 - (now - clock.receivedAt);
  return Math.min(longestTimerDelay, Math.max(50, delay, retryAt - now));
}

/** Sets the reload timer; the returned function clears it. */
export function scheduleDirectoryReload(
  users: readonly CloudUser[],
  clock: DirectoryClock,
  retryAt: number,
  now: number,
  reload: () => void,
): () => void {
  const wait = reloadWait(users, clock, retryAt, now);
  if (wait === undefined) return () => {};
  const timer = setTimeout(reload, wait);
  return () => clearTimeout(timer);
}
