import { describe, expect, it } from "vitest";
import { memoryFolder } from "../fixtures/memoryFolder";
import { directoryLibraryStore } from "./directory";

// The browser test runs this store on the real origin-private file system;
// these cases need failures that a real folder cannot be made to produce.
describe("folder library failures", () => {
  it("leaves no file behind when writing a new file fails", async () => {
    const root = memoryFolder();
    root.failWrites = true;
    await expect(directoryLibraryStore(root).edit({ action: "write", path: "a.json", contents: "text" })).rejects.toThrow("QuotaExceededError");
    expect([...root.files.keys()]).toEqual([]);
  });

  it("takes the moved file away again when the source cannot be removed", async () => {
    const root = memoryFolder();
    const store = directoryLibraryStore(root);
    await store.edit({ action: "write", path: "a.json", contents: "text" });
    await store.edit({ action: "folder", path: "B" });
    root.failRemovals.add("a.json");
    await expect(store.edit({ action: "move", path: "a.json", destination: "B/a.json" })).rejects.toThrow("NoModificationAllowedError");
    expect(await store.scan()).toEqual({ folders: ["B"], files: [{ path: "a.json", contents: "text" }], errors: [] });
  });

  it("refuses a write onto a folder with the browser's error and an unknown action with the library's", async () => {
    const root = memoryFolder();
    const store = directoryLibraryStore(root);
    await store.edit({ action: "folder", path: "x.json" });
    await expect(store.edit({ action: "write", path: "x.json", contents: "text", skipExisting: true })).rejects.toThrow("TypeMismatchError");
    await expect(store.edit({ action: "erase" as never, path: "x.json" })).rejects.toThrow("未知的节点库操作。");
    expect(root.folders.has("x.json")).toBe(true);
  });
});
