import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeStorage } from "../../document/files/fixtures/fakes";
import type { CloudSession } from "../../cloud";
import {
  cloudRecentProjectsKey,
  forgetCloudRecentProject,
  listRecentProjects,
  normalizeRecentTarget,
  readRecentProjects,
  recentProjectsKey,
  rememberRecentProject,
  writeRecentProjects,
  type RecentProject,
} from "./recentProjects";

let storage: FakeStorage;

beforeEach(() => {
  storage = new FakeStorage();
  vi.stubGlobal("localStorage", storage);
});
afterEach(() => vi.unstubAllGlobals());

const session = (server: string, id: string): CloudSession => ({
  server,
  user: { id, username: `user ${id}`, role: "user", maxProjects: null, maxStorageBytes: null, active: true, createdAt: null, loginLockedUntil: null, expiresAt: null },
  token: "token",
});
const alice = session("https://cloud.example.com:8443/base", "u-1");
const bob = session("https://cloud.example.com:8443/base", "u-2");

const local = (target: string, openedAt: number, name = target): RecentProject => ({ kind: "local", target, name, openedAt });
const cloud = (target: string, openedAt: number, name = target): RecentProject => ({ kind: "cloud", target, name, openedAt });
const stored = (key: string) => JSON.parse(storage.items.get(key) ?? "null");
const names = (list: readonly RecentProject[]) => list.map((entry) => entry.name);

describe("display form of a local path", () => {
  it.each([
    ["\\\\?\\C:\\work\\demo.vellicor", "C:\\work\\demo.vellicor"],
    ["\\\\?\\c:\\work\\demo.vellicor", "c:\\work\\demo.vellicor"],
    ["\\\\?\\UNC\\server\\share\\a.vellicor", "\\\\server\\share\\a.vellicor"],
    ["\\\\?\\unc\\server\\share\\a.vellicor", "\\\\server\\share\\a.vellicor"],
    ["C:\\work\\demo.vellicor", "C:\\work\\demo.vellicor"],
    ["\\\\server\\share\\a.vellicor", "\\\\server\\share\\a.vellicor"],
    // Only a drive letter followed by ":\" loses the prefix.
    ["\\\\?\\C:demo.vellicor", "\\\\?\\C:demo.vellicor"],
    ["\\\\?\\Volume{1234}\\demo.vellicor", "\\\\?\\Volume{1234}\\demo.vellicor"],
    ["\\\\.\\C:\\demo.vellicor", "\\\\.\\C:\\demo.vellicor"],
    ["/home/demo.vellicor", "/home/demo.vellicor"],
  ])("%s shows as %s", (target, shown) => {
    expect(normalizeRecentTarget(target)).toBe(shown);
  });
});

describe("storage keys", () => {
  it("keeps each account's cloud list under the server and the user id", () => {
    expect(recentProjectsKey).toBe("vellicor.recent-projects.v1");
    expect(cloudRecentProjectsKey(alice)).toBe("vellicor.recent-projects.v1/https%3A%2F%2Fcloud.example.com%3A8443%2Fbase/u-1");
    expect(cloudRecentProjectsKey(bob)).toBe("vellicor.recent-projects.v1/https%3A%2F%2Fcloud.example.com%3A8443%2Fbase/u-2");
  });
});

describe("reading a list", () => {
  it("skips malformed elements and entries of the other kind, and drops extra keys", () => {
    storage.setItem(
      recentProjectsKey,
      JSON.stringify([
        { kind: "local", target: "C:\\a.vellicor", name: "A", openedAt: 3, extra: true },
        { kind: "local", target: "C:\\b.vellicor", name: "B", openedAt: "4" },
        { kind: "local", target: "", name: "empty target", openedAt: 5 },
        { kind: "local", target: "C:\\c.vellicor", openedAt: 6 },
        { kind: "cloud", target: "p-1", name: "cloud", openedAt: 7 },
        { kind: "remote", target: "x", name: "x", openedAt: 8 },
        null,
        "C:\\d.vellicor",
        ["local", "C:\\e.vellicor", "E", 9],
        { kind: "local", target: "C:\\f.vellicor", name: "", openedAt: 1 },
      ]),
    );
    expect(readRecentProjects(recentProjectsKey, "local")).toEqual([local("C:\\a.vellicor", 3, "A"), local("C:\\f.vellicor", 1, "")]);
    expect(listRecentProjects()).toEqual([local("C:\\a.vellicor", 3, "A"), local("C:\\f.vellicor", 1, "")]);
  });

  it.each([
    ["a missing key", undefined],
    ["broken JSON", "[{"],
    ["an object", '{"kind":"local"}'],
    ["a number", "7"],
    ["null", "null"],
  ])("reads %s as an empty list", (_name, text) => {
    if (text !== undefined) storage.setItem(recentProjectsKey, text);
    expect(readRecentProjects(recentProjectsKey, "local")).toEqual([]);
    expect(listRecentProjects(alice)).toEqual([]);
  });

  it("swallows a store that refuses access, and works without any store", () => {
    rememberRecentProject({ kind: "local", target: "C:\\a.vellicor", name: "A" }, null, 1);
    storage.failing = true;
    expect(listRecentProjects(alice)).toEqual([]);
    expect(() => rememberRecentProject({ kind: "local", target: "C:\\b.vellicor", name: "B" }, null, 2)).not.toThrow();
    expect(() => forgetCloudRecentProject("p-1", alice)).not.toThrow();
    storage.failing = false;
    expect(names(listRecentProjects())).toEqual(["A"]);

    vi.stubGlobal("localStorage", undefined);
    expect(listRecentProjects(alice)).toEqual([]);
    expect(() => writeRecentProjects(recentProjectsKey, [local("x", 1)])).not.toThrow();
  });
});

describe("remembering", () => {
  it("keeps the ten newest of eleven projects, newest first", () => {
    for (let index = 1; index <= 11; index += 1) {
      rememberRecentProject({ kind: "local", target: `C:\\projects\\p${index}.vellicor`, name: `P${index}` }, null, 1000 + index);
    }
    const expected = ["P11", "P10", "P9", "P8", "P7", "P6", "P5", "P4", "P3", "P2"];
    expect(names(listRecentProjects())).toEqual(expected);
    expect(stored(recentProjectsKey)).toHaveLength(10);
    expect(stored(recentProjectsKey)[0]).toEqual({ kind: "local", target: "C:\\projects\\p11.vellicor", name: "P11", openedAt: 1011 });
  });

  it("treats the long-path and the plain form of one path as one project, keeping the newer", () => {
    rememberRecentProject({ kind: "local", target: "\\\\?\\C:\\work\\demo.vellicor", name: "Old name" }, null, 10);
    rememberRecentProject({ kind: "local", target: "C:\\work\\other.vellicor", name: "Other" }, null, 20);
    rememberRecentProject({ kind: "local", target: "C:\\work\\demo.vellicor", name: "New name" }, null, 30);
    expect(listRecentProjects()).toEqual([local("C:\\work\\demo.vellicor", 30, "New name"), local("C:\\work\\other.vellicor", 20, "Other")]);
    // And back: the target is stored as given.
    rememberRecentProject({ kind: "local", target: "\\\\?\\C:\\work\\demo.vellicor", name: "Again" }, null, 40);
    expect(listRecentProjects().map((entry) => entry.target)).toEqual(["\\\\?\\C:\\work\\demo.vellicor", "C:\\work\\other.vellicor"]);
  });

  it("keeps paths that differ only in letter case apart", () => {
    rememberRecentProject({ kind: "local", target: "C:\\Work\\Demo.vellicor", name: "Upper" }, null, 1);
    rememberRecentProject({ kind: "local", target: "C:\\work\\demo.vellicor", name: "Lower" }, null, 2);
    expect(names(listRecentProjects())).toEqual(["Lower", "Upper"]);
  });

  it("files cloud entries under the account, and not at all when signed out", () => {
    rememberRecentProject({ kind: "cloud", target: "p-1", name: "Signed out" }, null, 1);
    expect(storage.items.size).toBe(0);
    rememberRecentProject({ kind: "cloud", target: "p-1", name: "Alice's" }, alice, 2);
    rememberRecentProject({ kind: "cloud", target: "p-2", name: "Bob's" }, bob, 3);
    rememberRecentProject({ kind: "local", target: "C:\\a.vellicor", name: "Local" }, alice, 4);
    expect(stored(cloudRecentProjectsKey(alice))).toEqual([cloud("p-1", 2, "Alice's")]);
    expect(stored(cloudRecentProjectsKey(bob))).toEqual([cloud("p-2", 3, "Bob's")]);
    expect(stored(recentProjectsKey)).toEqual([local("C:\\a.vellicor", 4, "Local")]);
  });

  it("compares cloud ids exactly", () => {
    rememberRecentProject({ kind: "cloud", target: "\\\\?\\C:\\x", name: "Long" }, alice, 1);
    rememberRecentProject({ kind: "cloud", target: "C:\\x", name: "Plain" }, alice, 2);
    rememberRecentProject({ kind: "cloud", target: "P-1", name: "Upper" }, alice, 3);
    rememberRecentProject({ kind: "cloud", target: "p-1", name: "Lower" }, alice, 4);
    rememberRecentProject({ kind: "cloud", target: "p-1", name: "Renamed" }, alice, 5);
    expect(names(listRecentProjects(alice))).toEqual(["Renamed", "Upper", "Plain", "Long"]);
  });

  it("stamps the entry with the current time by default", () => {
    const before = Date.now();
    rememberRecentProject({ kind: "local", target: "C:\\a.vellicor", name: "A" });
    const [entry] = listRecentProjects();
    expect(entry.openedAt).toBeGreaterThanOrEqual(before);
    expect(entry.openedAt).toBeLessThanOrEqual(Date.now());
  });
});

describe("the merged list", () => {
  it("shows only local entries signed out, and only the signed-in account's cloud entries", () => {
    writeRecentProjects(recentProjectsKey, [local("C:\\l1", 50, "L1"), local("C:\\l2", 10, "L2")]);
    writeRecentProjects(cloudRecentProjectsKey(alice), [cloud("a1", 40, "A1"), cloud("a2", 5, "A2")]);
    writeRecentProjects(cloudRecentProjectsKey(bob), [cloud("b1", 60, "B1")]);
    expect(names(listRecentProjects())).toEqual(["L1", "L2"]);
    expect(names(listRecentProjects(null))).toEqual(["L1", "L2"]);
    expect(names(listRecentProjects(alice))).toEqual(["L1", "A1", "L2", "A2"]);
    expect(names(listRecentProjects(bob))).toEqual(["B1", "L1", "L2"]);
  });

  it("keeps equal times in order: local before cloud, stored order within a list", () => {
    writeRecentProjects(recentProjectsKey, [local("C:\\l1", 7, "L1"), local("C:\\l2", 7, "L2"), local("C:\\l3", 9, "L3")]);
    writeRecentProjects(cloudRecentProjectsKey(alice), [cloud("c1", 7, "C1"), cloud("c2", 9, "C2"), cloud("c3", 7, "C3")]);
    expect(names(listRecentProjects(alice))).toEqual(["L3", "C2", "L1", "L2", "C1", "C3"]);
  });

  it("shows at most ten entries of both lists", () => {
    writeRecentProjects(
      recentProjectsKey,
      Array.from({ length: 10 }, (_, index) => local(`C:\\l${index}`, 100 - 2 * index, `L${index}`)),
    );
    writeRecentProjects(
      cloudRecentProjectsKey(alice),
      Array.from({ length: 10 }, (_, index) => cloud(`c${index}`, 99 - 2 * index, `C${index}`)),
    );
    expect(names(listRecentProjects(alice))).toEqual(["L0", "C0", "L1", "C1", "L2", "C2", "L3", "C3", "L4", "C4"]);
  });

  it("writes at most ten entries of a longer list", () => {
    writeRecentProjects(recentProjectsKey, Array.from({ length: 12 }, (_, index) => local(`C:\\l${index}`, index)));
    expect(stored(recentProjectsKey).map((entry: RecentProject) => entry.openedAt)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
  });
});

describe("forgetting a cloud project", () => {
  it("removes that id from the account's list only", () => {
    writeRecentProjects(cloudRecentProjectsKey(alice), [cloud("p-1", 3), cloud("P-1", 2), cloud("p-2", 1)]);
    writeRecentProjects(cloudRecentProjectsKey(bob), [cloud("p-1", 3)]);
    forgetCloudRecentProject("p-1", alice);
    expect(stored(cloudRecentProjectsKey(alice))).toEqual([cloud("P-1", 2), cloud("p-2", 1)]);
    expect(stored(cloudRecentProjectsKey(bob))).toEqual([cloud("p-1", 3)]);
  });
});
