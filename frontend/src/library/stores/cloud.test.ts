import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { getLanguage, setLanguage } from "../../shell/i18n";
import { nodeText } from "../fixtures/nodes";
import type { CloudLibrary, LibraryEditRequest } from "../types";
import { cloudCacheKey, cloudLibraryStore, filterCloudLibrary } from "./cloud";
import type { CloudLibraryService, CloudSession } from "./cloudService";

const user = { username: "u", role: "user" as const, maxProjects: null, maxStorageBytes: null, active: true, createdAt: null, loginLockedUntil: null, expiresAt: null };
const session: CloudSession = { server: "https://cloud.example", user: { id: "42", ...user }, token: "t" };
const builtinCopy = JSON.stringify({ id: "math", title: "Numeric Operation" });

function service(library: CloudLibrary) {
  const writes: CloudLibrary[] = [];
  let reads = 0;
  const fake: CloudLibraryService = {
    read: async () => {
      reads += 1;
      return structuredClone(library);
    },
    write: async (_, next) => void writes.push(next),
  };
  return { fake, writes, reads: () => reads };
}

const stored: CloudLibrary = {
  revision: 7,
  folders: ["Basic", "basic/Kept", "A"],
  files: [
    { path: "Basic/math.json", contents: builtinCopy },
    { path: "basic/Kept/x.json", contents: nodeText("x", "X") },
    { path: "A/a.json", contents: nodeText("a", "Alpha") },
    { path: "bad.json", contents: "{" },
  ],
};

describe("cloud library", () => {
  it("leaves out copies of built-ins and system-group folders that hold nothing else", () => {
    const { folders, files } = filterCloudLibrary(stored);
    expect([...folders]).toEqual(["basic/Kept", "A"]);
    expect([...files.keys()]).toEqual(["basic/Kept/x.json", "A/a.json", "bad.json"]);
  });

  it("names the local copy by the server and the user's id", async () => {
    const key = await cloudCacheKey(session);
    expect(key).toBe(createHash("sha256").update("https://cloud.example\n42").digest("hex"));
    expect(await cloudCacheKey({ ...session, server: "https://other.example" })).not.toBe(key);
    expect(await cloudCacheKey({ ...session })).toBe(key);
  });

  it("writes the local copy on every desktop scan and lists the filtered library", async () => {
    const calls: [string, unknown][] = [];
    const { fake } = service(stored);
    const store = cloudLibraryStore(session, { service: fake, desktop: true, invoke: async (command, args) => void calls.push([command, args]) });
    const scan = await store.scan();
    await store.scan();
    expect(scan.folders).toEqual(["basic/Kept", "A"]);
    expect(scan.errors).toEqual([]);
    expect(scan.files.map((file) => file.path)).toEqual(["basic/Kept/x.json", "A/a.json", "bad.json"]);
    expect(calls).toHaveLength(2);
    const [command, args] = calls[0] as [string, { key: string; contents: string }];
    expect(command).toBe("library_cache_account");
    expect(args.key).toBe(await cloudCacheKey(session));
    expect(args.contents).toBe(
      JSON.stringify({ revision: 7, folders: ["basic/Kept", "A"], files: scan.files.map(({ path, contents }) => ({ path, contents })) }),
    );
  });

  it("fails a scan whose local copy the host refuses, with the translated message", async () => {
    const { fake } = service(stored);
    const store = cloudLibraryStore(session, { service: fake, desktop: true, invoke: () => Promise.reject("无法另存为项目：Permission denied (os error 13)") });
    const language = getLanguage();
    setLanguage("en");
    try {
      await expect(store.scan()).rejects.toThrow("Could not write the local copy of the cloud library. Unable to save a project copy: Permission denied (os error 13)");
    } finally {
      setLanguage(language);
    }
  });

  it("applies a batch in memory and writes it once with the revision it read", async () => {
    const { fake, writes, reads } = service(stored);
    await cloudLibraryStore(session, { service: fake, desktop: false }).editAll!([
      { action: "folder", path: "N/M" },
      { action: "write", path: "N/M/n.json", contents: nodeText("n", "New") },
      { action: "move", path: "A/a.json", destination: "N/a.json" },
      { action: "remove", path: "bad.json" },
    ]);
    expect(reads()).toBe(1);
    expect(writes).toEqual([
      {
        revision: 7,
        folders: ["basic/Kept", "A", "N", "N/M"],
        files: [
          { path: "basic/Kept/x.json", contents: nodeText("x", "X") },
          { path: "N/M/n.json", contents: nodeText("n", "New") },
          { path: "N/a.json", contents: nodeText("a", "Alpha") },
        ],
      },
    ]);
  });

  it.each<[string, LibraryEditRequest[], string]>([
    ["a second write of one new file", [{ action: "folder", path: "F" }, { action: "write", path: "F/n.json", contents: nodeText("n", "N") }, { action: "write", path: "F/n.json", contents: nodeText("m", "M") }], "节点文件已存在 F/n.json"],
    ["a write onto a folder", [{ action: "write", path: "A", contents: nodeText("n", "N") }], "节点文件已存在 A"],
    ["removing a folder that holds an empty folder", [{ action: "folder", path: "E/F" }, { action: "remove-folder", path: "E" }], "分组仍包含文件。"],
    ["a write of a taken id", [{ action: "write", path: "n.json", contents: nodeText("a", "Other") }], "节点库已存在同 ID 定义，请刷新后再试。"],
    ["a move onto a file", [{ action: "move", path: "A/a.json", destination: "bad.json" }], "无法移动节点文件 A/a.json"],
    ["a replace of another definition", [{ action: "replace", path: "A/a.json", destination: "A/a.json", contents: nodeText("x2", "Alpha") }], "待保存节点的库文件已变化，请刷新后再试。"],
    ["an unknown action", [{ action: "erase" as never, path: "A/a.json" }], "未知的节点库操作。"],
  ])("refuses %s and writes nothing", async (_, requests, message) => {
    const { fake, writes } = service(stored);
    await expect(cloudLibraryStore(session, { service: fake, desktop: false }).editAll!(requests)).rejects.toThrow(message);
    expect(writes).toEqual([]);
  });
});
