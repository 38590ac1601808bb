import { describe, expect, it } from "vitest";
import { nodeText } from "../fixtures/nodes";
import { memoryStorage } from "../fixtures/memoryStorage";
import type { LibraryEditRequest } from "../types";
import { localStorageLibraryStore } from "./localStorage";
import { lockedLibraryStore, type LibraryLocks } from "./locked";

const key = (kind: "folder" | "json", path: string) => `vellicor.node-library.${kind}:${path}`;

function setUp() {
  const storage = memoryStorage();
  return { storage, store: localStorageLibraryStore(storage) };
}

describe("localStorage library", () => {
  it("lists folder markers and node files, and writes without a folder first", async () => {
    const { storage, store } = setUp();
    storage.setItem("other", "x");
    await store.edit({ action: "folder", path: "A/B" });
    await store.edit({ action: "write", path: "C/x.json", contents: "text" });
    expect(await store.scan()).toEqual({ folders: ["A", "A/B"], files: [{ path: "C/x.json", contents: "text" }], errors: [] });
    expect(storage.getItem(key("folder", "A"))).toBe("");
  });

  it.each<[string, LibraryEditRequest[], string]>([
    ["a write onto a file", [{ action: "write", path: "a.json", contents: "1" }, { action: "write", path: "a.json", contents: "2" }], "节点文件已存在 a.json"],
    ["a move onto a file", [{ action: "write", path: "a.json", contents: "1" }, { action: "write", path: "b.json", contents: "2" }, { action: "move", path: "a.json", destination: "b.json" }], "无法移动节点文件 a.json"],
    ["a move of a missing file", [{ action: "move", path: "a.json", destination: "b.json" }], "无法移动节点文件 a.json"],
    ["removing a folder with a subfolder", [{ action: "folder", path: "A/B" }, { action: "remove-folder", path: "A" }], "分组仍包含文件。"],
    ["removing a folder with a file", [{ action: "write", path: "A/x.json", contents: "1" }, { action: "remove-folder", path: "A" }], "分组仍包含文件。"],
    ["an unknown action", [{ action: "erase" as never, path: "a.json" }], "未知的节点库操作。"],
    ["a write without contents", [{ action: "write", path: "a.json" }], "缺少节点定义。"],
  ])("refuses %s", async (_, requests, message) => {
    const { store } = setUp();
    const last = requests.pop()!;
    for (const request of requests) await store.edit(request);
    const before = await store.scan();
    await expect(store.edit(last)).rejects.toThrow(message);
    expect(await store.scan()).toEqual(before);
  });

  it("moves, replaces, skips existing files and removes", async () => {
    const { store } = setUp();
    await store.edit({ action: "write", path: "a.json", contents: "1" });
    await store.edit({ action: "write", path: "a.json", contents: "2", skipExisting: true });
    await store.edit({ action: "move", path: "a.json", destination: "M/a.json" });
    await store.edit({ action: "replace", path: "M/a.json", destination: "M/a.json", contents: "3" });
    await store.edit({ action: "replace", path: "M/a.json", destination: "b.json", contents: "4" });
    expect((await store.scan()).files).toEqual([{ path: "b.json", contents: "4" }]);
    await store.edit({ action: "remove", path: "b.json" });
    expect((await store.scan()).files).toEqual([]);
  });
});

describe("locked library store", () => {
  const sameId = "节点库已存在同 ID 定义，请刷新后再试。";
  it.each<[string, LibraryEditRequest, string]>([
    ["a write of a taken id", { action: "write", path: "new.json", contents: nodeText("a", "Other") }, sameId],
    ["a write of a taken title", { action: "write", path: "new.json", contents: nodeText("n", "ALPHA") }, "节点库中已有同名节点，请使用其他名称。"],
    ["a replace of a file that holds another id", { action: "replace", path: "b.json", destination: "b.json", contents: nodeText("a", "Alpha") }, "待保存节点的库文件已变化，请刷新后再试。"],
    ["a replace of a missing file", { action: "replace", path: "zz.json", destination: "zz.json", contents: nodeText("z", "Z") }, "待保存节点的库文件已变化，请刷新后再试。"],
    ["a replace that takes another file's title", { action: "replace", path: "b.json", destination: "b.json", contents: nodeText("b", "alpha") }, "节点库中已有同名节点，请使用其他名称。"],
    ["a write into the system group", { action: "write", path: "Basic/n.json", contents: nodeText("n", "N") }, "系统节点分组为只读。"],
    ["an unknown action", { action: "erase" as never, path: "a.json" }, "未知的节点库操作。"],
  ])("refuses %s and changes nothing", async (_, request, message) => {
    const { store } = setUp();
    await store.edit({ action: "write", path: "a.json", contents: nodeText("a", "Alpha") });
    await store.edit({ action: "write", path: "b.json", contents: nodeText("b", "Beta") });
    const before = await store.scan();
    await expect(lockedLibraryStore(store, undefined).edit(request)).rejects.toThrow(message);
    expect(await store.scan()).toEqual(before);
  });

  it("checks nothing for a write that skips an existing file, and replaces its own file in place", async () => {
    const { store } = setUp();
    const locked = lockedLibraryStore(store, undefined);
    await locked.edit({ action: "write", path: "a.json", contents: nodeText("a", "Alpha") });
    await locked.edit({ action: "write", path: "a.json", contents: nodeText("a", "Alpha"), skipExisting: true });
    await locked.edit({ action: "replace", path: "a.json", destination: "X/a.json", contents: nodeText("a", "Alpha 2") });
    expect((await store.scan()).files).toEqual([{ path: "X/a.json", contents: nodeText("a", "Alpha 2") }]);
  });

  it("holds the lock for the rescan, the checks and the change", async () => {
    const { store } = setUp();
    const events: string[] = [];
    const locks: LibraryLocks = {
      async request(name, options, run) {
        events.push(`lock ${name} ${options.mode}`);
        const result = await run();
        events.push("unlock");
        return result;
      },
    };
    const watched = { scan: () => (events.push("scan"), store.scan()), edit: (request: LibraryEditRequest) => (events.push(request.action), store.edit(request)) };
    await lockedLibraryStore(watched, locks).edit({ action: "write", path: "a.json", contents: nodeText("a", "Alpha") });
    expect(events).toEqual(["lock vellicor.node-library exclusive", "scan", "write", "unlock"]);
  });
});
