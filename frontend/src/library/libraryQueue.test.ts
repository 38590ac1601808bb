import { describe, expect, it } from "vitest";
import { builtinEntries } from "../document";
import { nodeText } from "./fixtures/nodes";
import { memoryStorage } from "./fixtures/memoryStorage";
import { createNodeLibraryController } from "./libraryQueue";
import { localStorageLibraryStore } from "./stores/localStorage";
import type { LibraryEditRequest, LibraryScan, LibraryStore } from "./types";

const libraryPaths = (catalog: { entries: readonly { path: string }[] }) => catalog.entries.slice(builtinEntries.length).map((entry) => entry.path);

/** A localStorage library whose scans and edits can be made to fail. */
function flakyStore() {
  const inner = localStorageLibraryStore(memoryStorage());
  const failing = { scan: false, edit: undefined as string | undefined };
  const store: LibraryStore = {
    scan: (): Promise<LibraryScan> => (failing.scan ? Promise.reject(new Error("扫描失败")) : inner.scan()),
    edit: (request: LibraryEditRequest) => (request.path === failing.edit ? Promise.reject(new Error("写入失败")) : inner.edit(request)),
  };
  return { store, failing };
}

describe("node library queue", () => {
  it("needs a store: change asks for a folder, reload without an opener asks to sign in", async () => {
    const library = createNodeLibraryController();
    await expect(library.change(() => [])).rejects.toThrow("请先打开节点库目录。");
    await expect(library.reload()).rejects.toThrow("请先登录云端。");
    expect(await library.snapshot()).toBeUndefined();
  });

  it("ends a change whose edits fail half way with a fresh catalog showing the edits that succeeded", async () => {
    const { store, failing } = flakyStore();
    const library = createNodeLibraryController();
    await library.connect(store);
    failing.edit = "b.json";
    const change = library.change(() => [
      { action: "write", path: "a.json", contents: nodeText("a", "A") },
      { action: "write", path: "b.json", contents: nodeText("b", "B") },
    ]);
    await expect(change).rejects.toThrow("写入失败");
    expect(libraryPaths(library.state().catalog)).toEqual(["a.json"]);
    expect(library.state().error).toBe("写入失败");
    expect(libraryPaths((await library.snapshot())!)).toEqual(["a.json"]);
  });

  it("lets the failing final load replace the edits' failure", async () => {
    const { store, failing } = flakyStore();
    const library = createNodeLibraryController();
    await library.connect(store);
    const change = library.change(() => {
      failing.scan = true;
      return [{ action: "write", path: "a.json", contents: nodeText("a", "A") }];
    });
    await expect(change).rejects.toThrow("扫描失败");
  });

  it("keeps the catalog and readiness after a failed refresh; a failure does not hold up the queue", async () => {
    const { store, failing } = flakyStore();
    await store.edit({ action: "write", path: "a.json", contents: nodeText("a", "A") });
    const library = createNodeLibraryController();
    const catalog = await library.connect(store);
    failing.scan = true;
    const reload = library.reload();
    const snapshot = library.snapshot();
    await expect(reload).rejects.toThrow("扫描失败");
    expect(await snapshot).toBe(catalog);
    expect(library.state()).toEqual({ catalog, ready: true, error: "扫描失败" });

    // A store that fails to load and is not the current one clears readiness.
    const other = flakyStore();
    other.failing.scan = true;
    await expect(library.connect(other.store)).rejects.toThrow("扫描失败");
    expect(library.state().ready).toBe(false);
    expect(library.state().catalog).toBe(catalog);
  });

  it("runs operations strictly one after another", async () => {
    const { store } = flakyStore();
    const library = createNodeLibraryController();
    await library.connect(store);
    const order: string[] = [];
    const first = library.change(() => {
      order.push("plan 1");
      return [{ action: "write", path: "a.json", contents: nodeText("a", "A") }];
    });
    const second = library.change((catalog) => {
      order.push(`plan 2 sees ${libraryPaths(catalog).join(",")}`);
      return [];
    });
    await Promise.all([first, second]);
    expect(order).toEqual(["plan 1", "plan 2 sees a.json"]);
  });

  it("opens the local library once at start, publishes a failure to open, and forgets the store on disconnect", async () => {
    const { store } = flakyStore();
    let opened = 0;
    const library = createNodeLibraryController(async () => {
      opened += 1;
      return store;
    });
    const seen: boolean[] = [];
    library.subscribe(() => seen.push(library.state().ready));
    await Promise.all([library.start(), library.start()]);
    expect(opened).toBe(1);
    expect(library.state().ready).toBe(true);
    library.disconnect();
    expect(library.state()).toEqual({ catalog: { folders: [], entries: [], errors: [] }, ready: false });
    expect(seen).toEqual([true, false]);

    const refused = createNodeLibraryController(() => Promise.reject(new Error("无法打开")));
    await refused.start();
    expect(refused.state()).toMatchObject({ ready: false, error: "无法打开" });
  });

  it("puts a renewed store in the current one's place and keeps the catalog", async () => {
    const first = flakyStore();
    const second = flakyStore();
    await second.store.edit({ action: "write", path: "z.json", contents: nodeText("z", "Z") });
    const library = createNodeLibraryController();
    const catalog = await library.connect(first.store);
    library.replaceStore(second.store);
    expect(library.state().catalog).toBe(catalog);
    expect(libraryPaths(await library.reload())).toEqual(["z.json"]);
  });
});
