import { describe, expect, it } from "vitest";
import type { CloudUser } from "../schemas";
import { cloudUser } from "./fixtures/users";
import { compareUsers, createNameCollator, filterAndSortUsers, isExpired, isLocked, type UserSortKey } from "./userOrder";

const now = 1_700_000_000;

function user(username: string, fields: Partial<CloudUser> = {}): CloudUser {
  return cloudUser({ id: `00000000-0000-4000-8000-${String(username.length).padStart(12, "0")}`, username, ...fields });
}

const collator = createNameCollator("en");
const order = (users: CloudUser[], key: UserSortKey) => filterAndSortUsers(users, "", key, collator, now).map((u) => u.username);

describe("compareUsers", () => {
  const expired = user("expired", { expiresAt: now - 10, createdAt: 100 });
  const later = user("later", { expiresAt: now + 500, createdAt: 300 });
  const sooner = user("sooner", { expiresAt: now + 10, createdAt: 300 });
  const never = user("never", { createdAt: null });

  it.each<[UserSortKey, string[]]>([
    ["nameAsc", ["expired", "later", "never", "sooner"]],
    ["nameDesc", ["sooner", "never", "later", "expired"]],
    ["dateDesc", ["later", "sooner", "expired", "never"]],
    ["dateAsc", ["expired", "later", "sooner", "never"]],
    ["expiryAsc", ["expired", "sooner", "later", "never"]],
    ["expiryDesc", ["later", "sooner", "expired", "never"]],
    ["expiredFirst", ["expired", "sooner", "later", "never"]],
    ["unexpiredFirst", ["sooner", "later", "expired", "never"]],
  ])("orders by %s", (key, expected) => {
    expect(order([never, sooner, expired, later], key)).toEqual(expected);
  });

  it("puts an expiry exactly at the server time among the expired", () => {
    const atNow = user("atnow", { expiresAt: now });
    const soon = user("asoon", { expiresAt: now + 1 });
    expect(order([soon, atNow], "expiredFirst")).toEqual(["atnow", "asoon"]);
    expect(order([atNow, soon], "unexpiredFirst")).toEqual(["asoon", "atnow"]);
  });

  it("orders names by the value of their numbers and breaks case ties by the locale comparison", () => {
    expect(order([user("user10"), user("user2"), user("User2"), user("user1")], "nameAsc")).toEqual(["user1", "user2", "User2", "user10"]);
    expect(compareUsers(user("abc"), user("ABC"), "nameAsc", collator, now)).toBe("abc".localeCompare("ABC"));
  });

  it("keeps name order for equal dates in both directions", () => {
    const b = user("b", { createdAt: 5 });
    const a = user("a", { createdAt: 5 });
    expect(order([b, a], "dateDesc")).toEqual(["a", "b"]);
    expect(order([b, a], "dateAsc")).toEqual(["a", "b"]);
  });
});

describe("account state", () => {
  it.each<[string, Partial<CloudUser>, boolean, boolean]>([
    ["no expiry, no lock", {}, false, false],
    ["expired at the server time", { expiresAt: now }, true, false],
    ["locked and active", { loginLockedUntil: now + 60 }, false, true],
    ["lock already over", { loginLockedUntil: now }, false, false],
    ["locked but disabled", { loginLockedUntil: now + 60, active: false }, false, false],
    ["locked but expired", { loginLockedUntil: now + 60, expiresAt: now - 1 }, true, false],
  ])("%s", (_name, fields, expired, locked) => {
    const account = user("x", fields);
    expect(isExpired(account, now)).toBe(expired);
    expect(isLocked(account, now)).toBe(locked);
  });

  it("filters by a trimmed, case-blind part of the name", () => {
    const users = [user("Alice"), user("bob"), user("CALICO")];
    expect(filterAndSortUsers(users, "  ALI ", "nameAsc", collator, now).map((u) => u.username)).toEqual(["Alice", "CALICO"]);
  });
});

describe("filterAndSortUsers", () => {
  it("orders a shuffled list exactly as compareUsers does, for every key and after the list's name order is known", () => {
    const names = ["b10", "B2", "b2", "a", "A", "zed", "b1", "é", "e", "user2", "user10", "User10"];
    const users = names.map((name, index) =>
      user(name, {
        id: `00000000-0000-4000-8000-${String(index).padStart(12, "0")}`,
        createdAt: index % 3 === 0 ? null : 1000 + (index % 4),
        expiresAt: index % 4 === 0 ? null : now + ((index % 5) - 2) * 100,
      }),
    );
    for (const key of ["nameAsc", "nameDesc", "dateAsc", "dateDesc", "expiryAsc", "expiryDesc", "expiredFirst", "unexpiredFirst"] as const) {
      const expected = [...users].sort((a, b) => compareUsers(a, b, key, collator, now));
      expect(filterAndSortUsers(users, "", key, collator, now), key).toEqual(expected);
      expect(filterAndSortUsers(users, "B", key, collator, now), key).toEqual(expected.filter((u) => u.username.toLowerCase().includes("b")));
    }
  });
});
