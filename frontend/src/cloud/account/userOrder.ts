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

type NameOrder = (a: CloudUser, b: CloudUser) => number;

function compareBy(a: CloudUser, b: CloudUser, key: UserSortKey, serverTime: number, names: NameOrder): number {
  const byName = () => names(a, b);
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

export function compareUsers(a: CloudUser, b: CloudUser, key: UserSortKey, collator: Intl.Collator, serverTime: number): number {
  return compareBy(a, b, key, serverTime, (x, y) => nameOrder(x, y, collator));
}

const nameRanks = new WeakMap<readonly CloudUser[], { collator: Intl.Collator; ranks: Map<CloudUser, number> }>();

/**
 * Every account's place in name order, worked out once per list and collator:
 * sorting by another key then compares two numbers instead of two names.
 * Accounts whose names the order cannot tell apart share a place.
 */
function rankByName(users: readonly CloudUser[], collator: Intl.Collator): Map<CloudUser, number> {
  const known = nameRanks.get(users);
  if (known && known.collator === collator) return known.ranks;
  const sorted = [...users].sort((a, b) => nameOrder(a, b, collator));
  const ranks = new Map<CloudUser, number>();
  let rank = 0;
  sorted.forEach((user, index) => {
    if (index > 0 && nameOrder(sorted[index - 1], user, collator) !== 0) rank += 1;
    ranks.set(user, rank);
  });
  nameRanks.set(users, { collator, ranks });
  return ranks;
}

/** True when the user name in lower case contains the trimmed search text in lower case. */
export function matchesSearch(user: CloudUser, search: string): boolean {
  const needle = search.trim().toLowerCase();
  return needle === "" || user.username.toLowerCase().includes(needle);
}

/**
 * The matching accounts in the chosen order (a new list; the given one is
 * left alone): the order of compareUsers, with the name order of the list
 * worked out once for all searches and keys.
 */
export function filterAndSortUsers(
  users: readonly CloudUser[],
  search: string,
  key: UserSortKey,
  collator: Intl.Collator,
  serverTime: number,
): CloudUser[] {
  const ranks = rankByName(users, collator);
  const names: NameOrder = (a, b) => ranks.get(a)! - ranks.get(b)!;
  return users.filter((user) => matchesSearch(user, search)).sort((a, b) => compareBy(a, b, key, serverTime, names));
}

/** Active, not expired and locked beyond the server time. */
export function isLocked(user: CloudUser, serverTime: number): boolean {
  return user.active && !isExpired(user, serverTime) && user.loginLockedUntil !== null && user.loginLockedUntil > serverTime;
}
