// The order and the present state of accounts in the user tables.
import type { CloudUser } from "../schemas";

export const userSortKeys = [
  ["nameAsc", "名称（升序）"],
  ["nameDesc", "名称（降序）"],
  ["dateDesc", "创建日期（最新优先）"],
  ["dateAsc", "创建日期（最早优先）"],
  ["expiredFirst", "已过期优先"],
  ["unexpiredFirst", "未过期优先"],
  ["expiryAsc", "过期时间（从早到晚）"],
  ["expiryDesc", "过期时间（从晚到早）"],
] as const;

export type UserSortKey = (typeof userSortKeys)[number][0];

/** Expired when an expiry is set and is at most the given server time. */
export function isExpired(user: Pick<CloudUser, "expiresAt">, serverTime: number): boolean {
  return user.expiresAt !== null && user.expiresAt <= serverTime;
}

/** The collator the page sorts names with: base sensitivity, numbers by value. */
export function createNameCollator(language: string): Intl.Collator {
  return new Intl.Collator(language, { sensitivity: "base", numeric: true });
}

function nameOrder(a: CloudUser, b: CloudUser, collator: Intl.Collator): number {
  return collator.compare(a.username, b.username) || a.username.localeCompare(b.username);
}

/** Values ascending (or descending), missing values last either way, ties by name. */
function optionalOrder(x: number | null, y: number | null, descending: boolean, tie: () => number): number {
  if (x === null || y === null) return x === y ? tie() : x === null ? 1 : -1;
  if (x === y) return tie();
  return descending ? y - x : x - y;
}

export function compareUsers(a: CloudUser, b: CloudUser, key: UserSortKey, collator: Intl.Collator, serverTime: number): number {
  const byName = () => nameOrder(a, b, collator);
  switch (key) {
    case "nameAsc":
      return byName();
    case "nameDesc":
      return -byName();
    case "dateAsc":
    case "dateDesc":
      return optionalOrder(a.createdAt, b.createdAt, key === "dateDesc", byName);
    case "expiryAsc":
    case "expiryDesc":
      return optionalOrder(a.expiresAt, b.expiresAt, key === "expiryDesc", byName);
    case "expiredFirst":
    case "unexpiredFirst": {
      const ascending = () => optionalOrder(a.expiresAt, b.expiresAt, false, byName);
      if (a.expiresAt === null || b.expiresAt === null) return ascending();
      const expiredA = isExpired(a, serverTime);
      const expiredB = isExpired(b, serverTime);
      if (expiredA === expiredB) return ascending();
      const first = key === "expiredFirst" ? expiredA : expiredB;
      return first ? -1 : 1;
    }
  }
}

/** True when the user name in lower case contains the trimmed search text in lower case. */
export function matchesSearch(user: CloudUser, search: string): boolean {
  const needle = search.trim().toLowerCase();
  return needle === "" || user.username.toLowerCase().includes(needle);
}

/** The matching accounts in the chosen order (a new list; the given one is left alone). */
export function filterAndSortUsers(
  users: readonly CloudUser[],
  search: string,
  key: UserSortKey,
  collator: Intl.Collator,
  serverTime: number,
): CloudUser[] {
  return users.filter((user) => matchesSearch(user, search)).sort((a, b) => compareUsers(a, b, key, collator, serverTime));
}

/** Active, not expired and locked beyond the server time. */
export function isLocked(user: CloudUser, serverTime: number): boolean {
  return user.active && !isExpired(user, serverTime) && user.loginLockedUntil !== null && user.loginLockedUntil > serverTime;
}
