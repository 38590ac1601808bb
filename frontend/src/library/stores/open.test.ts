import { describe, expect, it } from "vitest";
import { nodeText } from "../fixtures/nodes";
import { memoryStorage } from "../fixtures/memoryStorage";
import type { LibraryDirectoryHandle } from "./handles";
import { openLibraryStore, type LibraryEnvironment } from "./open";

/** A folder handle that only answers the permission query and lists nothing. */
function folder(name: string, permission?: () => Promise<PermissionState>): LibraryDirectoryHandle & { opened: string[] } {
  const opened: string[] = [];
  const handle: LibraryDirectoryHandle & { opened: string[] } = {
    kind: "directory",
    name,
    opened,
    async getDirectoryHandle(child, options) {
      opened.push(`${child}${options?.create ? " (create)" : ""}`);
      return folder(child);
    },
    getFileHandle: () => Promise.reject(Object.assign(new Error("missing"), { name: "NotFoundError" })),
    removeEntry: () => Promise.resolve(),
    values: async function* () {},
  };
  if (permission) handle.queryPermission = permission;
  return handle;
}

function environment(overrides: Partial<LibraryEnvironment>): LibraryEnvironment {
  const storage = memoryStorage();
  return { desktop: false, storedFolder: async () => undefined, privateRoot: async () => undefined, storage: () => storage, ...overrides };
}

describe("choosing the local library", () => {
  it("takes a stored folder only with read-write permission already granted, never asking", async () => {
    for (const [permission, expected] of [
      [() => Promise.resolve("granted" as PermissionState), "stored"],
      [() => Promise.resolve("prompt" as PermissionState), "private"],
      [() => Promise.reject(new Error("no")), "private"],
      [undefined, "private"],
    ] as const) {
      const stored = folder("stored", permission);
      const root = folder("root");
      await openLibraryStore(environment({ storedFolder: async () => stored, privateRoot: async () => root }));
      expect(root.opened, String(permission)).toEqual(expected === "private" ? ["node-library (create)"] : []);
    }
  });

  it("falls back to localStorage without an origin-private folder or when reading the stored folder fails", async () => {
    const storage = memoryStorage();
    const store = await openLibraryStore(
      environment({ storedFolder: () => Promise.reject(new Error("no database")), privateRoot: () => Promise.reject(new Error("none")), storage: () => storage }),
    );
    await store.edit({ action: "write", path: "a.json", contents: nodeText("a", "A") });
    expect(storage.getItem("vellicor.node-library.json:a.json")).toBe(nodeText("a", "A"));
    // The fallback is the checked store.
    await expect(store.edit({ action: "write", path: "b.json", contents: nodeText("a", "B") })).rejects.toThrow("节点库已存在同 ID 定义，请刷新后再试。");
  });
});
