// The browser's library stores in a plain page: the local library as the
// editor opens it (the origin-private folder in a browser without a stored
// folder), driven by the browser tests from one or two tabs.
import { buildLibraryCatalog } from "../src/library/catalog";
import { libraryLockName } from "../src/library/stores/locked";
import { openLibraryStore } from "../src/library/stores/open";
import type { LibraryEditRequest, LibraryStore } from "../src/library/types";

let store: LibraryStore | undefined;
let release: (() => void) | undefined;

const root = () => navigator.storage.getDirectory();

async function libraryFolder(): Promise<FileSystemDirectoryHandle> {
  return (await root()).getDirectoryHandle("node-library", { create: true });
}

Object.assign(window, {
  __library: {
    open: async () => {
      store = await openLibraryStore();
      return true;
    },
    /** The edit's outcome: "ok" or the error's message. */
    edit: (request: LibraryEditRequest) => store!.edit(request).then(
      () => "ok",
      (error: unknown) => (error instanceof Error ? error.message : String(error)),
    ),
    scan: async () => {
      const scan = await store!.scan();
      const byPath = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
      return { folders: scan.folders.sort(byPath), files: scan.files.sort((a, b) => byPath(a.path, b.path)), errors: scan.errors };
    },
    catalog: async () => {
      const catalog = buildLibraryCatalog(await store!.scan());
      return { folders: catalog.folders, paths: catalog.entries.map((entry) => entry.path), errors: catalog.errors };
    },
    /** Empties the origin-private folder and forgets a stored folder. */
    reset: async () => {
      await new Promise((done) => {
        const deleting = indexedDB.deleteDatabase("vellicor-node-library");
        deleting.onsuccess = deleting.onerror = deleting.onblocked = done;
      });
      const top = await root();
      for await (const name of (top as unknown as { keys(): AsyncIterable<string> }).keys()) await top.removeEntry(name, { recursive: true });
    },
    /** Writes a file into the library folder directly, past the store. */
    put: async (path: string, text: string) => {
      let folder = await libraryFolder();
      const parts = path.split("/");
      for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part, { create: true });
      const writable = await (await folder.getFileHandle(parts.at(-1)!, { create: true })).createWritable();
      await writable.write(text);
      await writable.close();
    },
    /** Keeps a folder of the origin-private file system as the folder an earlier session picked. */
    storeFolder: async (name: string) => {
      const folder = await (await root()).getDirectoryHandle(name, { create: true });
      await new Promise<void>((done, fail) => {
        const opening = indexedDB.open("vellicor-node-library", 1);
        opening.onupgradeneeded = () => opening.result.createObjectStore("preferences");
        opening.onerror = () => fail(opening.error);
        opening.onsuccess = () => {
          const writing = opening.result.transaction("preferences", "readwrite");
          writing.objectStore("preferences").put(folder, "folder");
          writing.oncomplete = () => {
            opening.result.close();
            done();
          };
          writing.onerror = () => fail(writing.error);
        };
      });
    },
    /** The names in a folder of the origin-private file system. */
    list: async (name: string) => {
      const names: string[] = [];
      const folder = await (await root()).getDirectoryHandle(name);
      for await (const entry of (folder as unknown as { keys(): AsyncIterable<string> }).keys()) names.push(entry);
      return names.sort();
    },
    /** Takes the library's lock and keeps it until `releaseLock`. */
    holdLock: () =>
      new Promise<void>((held) => {
        void navigator.locks.request(libraryLockName, { mode: "exclusive" }, () => {
          held();
          return new Promise<void>((done) => (release = done));
        });
      }),
    releaseLock: () => release?.(),
    /** The names of the lock requests that wait. */
    waiting: async () => ((await navigator.locks.query()).pending ?? []).map((lock) => lock.name),
  },
});
document.getElementById("state")!.textContent = "ready";
document.body.dataset.ready = "true";
