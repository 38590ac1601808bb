// Which store holds the local library: the host's folder on the desktop; in a
// browser a folder granted in an earlier session, else the origin-private
// file system, else localStorage.
import { isDesktop } from "../../host/bridge";
import type { LibraryStore } from "../types";
import { desktopLibraryStore } from "./desktop";
import { directoryLibraryStore } from "./directory";
import type { LibraryDirectoryHandle } from "./handles";
import { localStorageLibraryStore } from "./localStorage";
import { lockedLibraryStore, type LibraryLocks } from "./locked";

const databaseName = "vellicor-node-library";
const preferencesStore = "preferences";
const folderKey = "folder";

/** The folder handle an earlier session stored, or nothing; rejects when the database cannot be read. */
export function readStoredLibraryFolder(factory: IDBFactory = indexedDB): Promise<LibraryDirectoryHandle | undefined> {
  return new Promise((resolve, reject) => {
    const opening = factory.open(databaseName, 1);
    opening.onupgradeneeded = () => {
      if (!opening.result.objectStoreNames.contains(preferencesStore)) opening.result.createObjectStore(preferencesStore);
    };
    opening.onerror = () => reject(opening.error ?? new Error(databaseName));
    opening.onsuccess = () => {
      const database = opening.result;
      if (!database.objectStoreNames.contains(preferencesStore)) {
        database.close();
        resolve(undefined);
        return;
      }
      const reading = database.transaction(preferencesStore, "readonly").objectStore(preferencesStore).get(folderKey);
      reading.onerror = () => {
        database.close();
        reject(reading.error ?? new Error(databaseName));
      };
      reading.onsuccess = () => {
        database.close();
        const handle = reading.result as LibraryDirectoryHandle | undefined;
        resolve(handle && handle.kind === "directory" ? handle : undefined);
      };
    };
  });
}

/** What choosing the local store depends on; the page's own facilities unless a test gives others. */
export interface LibraryEnvironment {
  desktop: boolean;
  storedFolder: () => Promise<LibraryDirectoryHandle | undefined>;
  privateRoot: () => Promise<LibraryDirectoryHandle | undefined>;
  storage: () => Storage;
  locks?: LibraryLocks;
}

export function pageLibraryEnvironment(): LibraryEnvironment {
  return {
    desktop: isDesktop,
    storedFolder: () => readStoredLibraryFolder(),
    privateRoot: async () => {
      const storage = navigator.storage as StorageManager | undefined;
      if (typeof storage?.getDirectory !== "function") return undefined;
      return (await storage.getDirectory()) as unknown as LibraryDirectoryHandle;
    },
    storage: () => window.localStorage,
    locks: navigator.locks as unknown as LibraryLocks | undefined,
  };
}

async function isGranted(handle: LibraryDirectoryHandle): Promise<boolean> {
  try {
    return typeof handle.queryPermission === "function" && (await handle.queryPermission({ mode: "readwrite" })) === "granted";
  } catch {
    return false;
  }
}

/** The local library's store. The user is never asked for a permission here. */
export async function openLibraryStore(environment: LibraryEnvironment = pageLibraryEnvironment()): Promise<LibraryStore> {
  if (environment.desktop) return desktopLibraryStore();
  const stored = await environment.storedFolder().catch(() => undefined);
  if (stored && (await isGranted(stored))) return lockedLibraryStore(directoryLibraryStore(stored), environment.locks);
  const root = await environment.privateRoot().catch(() => undefined);
  if (!root) return lockedLibraryStore(localStorageLibraryStore(environment.storage()), environment.locks);
  const folder = await root.getDirectoryHandle("node-library", { create: true });
  return lockedLibraryStore(directoryLibraryStore(folder), environment.locks);
}
