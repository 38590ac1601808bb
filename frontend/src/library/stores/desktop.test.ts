import { describe, expect, it } from "vitest";
import { nodeText } from "../fixtures/nodes";
import { desktopLibraryStore } from "./desktop";

describe("desktop library", () => {
  it("checks a request before the host sees it and passes the request itself on", async () => {
    const calls: [string, unknown][] = [];
    const store = desktopLibraryStore(async (command, args) => void calls.push([command, args]));
    await expect(store.edit({ action: "write", path: "a.json", contents: "not json" })).rejects.toThrow("节点文件不是有效的 JSON。");
    await expect(store.edit({ action: "erase" as never, path: "a.json" })).rejects.toThrow("未知的节点库操作。");
    expect(calls).toEqual([]);
    const request = { action: "write" as const, path: "a.json", contents: nodeText("a", "A") };
    await store.edit(request);
    expect(calls).toEqual([["library_edit", request]]);
  });

  it("rejects with an error that carries the host's text", async () => {
    const store = desktopLibraryStore(() => Promise.reject("节点库已存在同 ID 定义，请刷新后再试。"));
    await expect(store.scan()).rejects.toThrow(new Error("节点库已存在同 ID 定义，请刷新后再试。"));
    await expect(store.edit({ action: "folder", path: "A" })).rejects.toBeInstanceOf(Error);
  });
});
