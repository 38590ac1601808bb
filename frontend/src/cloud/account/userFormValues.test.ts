import { describe, expect, it } from "vitest";
import type { CloudUser } from "../schemas";
import { editChanges, initialExpiryText, initialStorageText, mergeUser, newUserOf, type UserFormValues } from "./userFormValues";

const own = "00000000-0000-4000-8000-000000000001";
const other: CloudUser = {
  id: "00000000-0000-4000-8000-000000000002",
  username: "bob",
  role: "user",
  maxProjects: 5,
  maxStorageBytes: 524288,
  active: true,
  usedStorageBytes: 1000,
  createdAt: 1,
  loginLockedUntil: null,
  expiresAt: 1735689600,
};

function formOf(user: CloudUser, zone: string, changes: Partial<UserFormValues> = {}): UserFormValues {
  return {
    username: user.username,
    password: "",
    projects: user.maxProjects === null ? "" : String(user.maxProjects),
    storage: initialStorageText(user.maxStorageBytes),
    expiresAt: initialExpiryText(user.expiresAt, zone),
    isAdmin: user.role === "admin",
    ...changes,
  };
}

describe("user form", () => {
  it.each<[number | null, string]>([
    [524288, "0.5"],
    [10485760, "10"],
    [1, "0.00000095367431640625"],
    [null, ""],
  ])("shows a storage limit of %s bytes as %j MiB", (bytes, text) => {
    expect(initialStorageText(bytes)).toBe(text);
  });

  it.each<[string, Partial<UserFormValues>, object]>([
    ["unchanged expiry sends none", {}, { username: "bob", maxProjects: 5, maxStorageBytes: 524288 }],
    ["a cleared expiry sends none", { expiresAt: "" }, { username: "bob", maxProjects: 5, maxStorageBytes: 524288 }],
    ["a 16-character expiry gets seconds", { expiresAt: "2026-01-01T09:00" }, { expiresAt: 1767225600 }],
    ["a password only when given", { password: "longenough" }, { password: "longenough" }],
    ["a changed role", { isAdmin: true }, { role: "admin" }],
    ["blank limits are unlimited", { projects: " ", storage: "" }, { maxProjects: null, maxStorageBytes: null }],
  ])("%s", (_name, changes, expected) => {
    const sent = editChanges(formOf(other, "Asia/Tokyo", changes), other, own, "Asia/Tokyo");
    expect(sent).toMatchObject(expected);
    if (!("expiresAt" in expected)) expect(sent).not.toHaveProperty("expiresAt");
    if (!("password" in expected)) expect(sent).not.toHaveProperty("password");
    if (!("role" in expected)) expect(sent).not.toHaveProperty("role");
  });

  it("never sends one's own role", () => {
    const me = { ...other, id: own, role: "admin" as const };
    expect(editChanges(formOf(me, "UTC", { isAdmin: false }), me, own, "UTC")).not.toHaveProperty("role");
  });

  it.each(["2021-03-14T02:30:00", "1970-01-01T00:00:00", "2023-02-29T00:00"])("refuses the expiry %j", (text) => {
    const zone = text.startsWith("2021") ? "America/New_York" : "UTC";
    expect(() => editChanges(formOf(other, zone, { expiresAt: text }), other, own, zone)).toThrow("账号过期时间无效。");
  });

  it("builds a new account with the role only for administrators", () => {
    const values = { username: "new", password: "longenough", projects: "", storage: "1", expiresAt: "", isAdmin: false };
    expect(newUserOf(values, "UTC")).toEqual({ username: "new", password: "longenough", maxProjects: null, maxStorageBytes: 1048576 });
    expect(newUserOf({ ...values, isAdmin: true }, "UTC")).toMatchObject({ role: "admin" });
  });

  it("keeps the storage use when a reply lacks it", () => {
    const { usedStorageBytes: _dropped, ...reply } = { ...other, active: false };
    expect(mergeUser(other, reply)).toEqual({ ...other, active: false });
  });
});
