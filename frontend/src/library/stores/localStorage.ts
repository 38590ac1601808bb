// A library in the page's localStorage, for browsers without a file system of
// their own: one key per folder marker and per node file.
import { cannotMovePrefix, fileExistsPrefix, groupNotEmptyMessage, missingDefinitionMessage, unknownActionMessage } from "../messages";
import { ancestorPaths, splitLibraryPath } from "../paths";
import type { LibraryEditRequest, LibraryFile, LibraryScan, LibraryStore } from "../types";

const prefix = "vellicor.node-library.";
export const folderKeyPrefix = prefix + "folder:";
export const fileKeyPrefix = prefix + "json:";

type KeyStorage = Pick<Storage, "getItem" | "setItem" | "removeItem" | "key" | "length">;

function storageKeys(storage: KeyStorage): string[] {
  const keys: string[] = [];
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index);
    if (key !== null) keys.push(key);
  }
  return keys;
}

export function localStorageLibraryStore(storage: KeyStorage = window.localStorage): LibraryStore {
  const fileKey = (path: string) => fileKeyPrefix + path;

  async function scan(): Promise<LibraryScan> {
    const folders: string[] = [];
    const files: LibraryFile[] = [];
    for (const key of storageKeys(storage)) {
      if (key.startsWith(folderKeyPrefix)) folders.push(key.slice(folderKeyPrefix.length));
      else if (key.startsWith(fileKeyPrefix)) files.push({ path: key.slice(fileKeyPrefix.length), contents: storage.getItem(key) ?? "" });
    }
    return { folders, files, errors: [] };
  }

  async function edit(request: LibraryEditRequest): Promise<void> {
    const { action, path } = request;
    splitLibraryPath(path);
    switch (action) {
      case "folder":
        for (const folder of ancestorPaths(path)) storage.setItem(folderKeyPrefix + folder, "");
        return;
      case "remove-folder": {
        const below = storageKeys(storage).some((key) => key.startsWith(folderKeyPrefix + path + "/") || key.startsWith(fileKey(path) + "/"));
        if (below) throw new Error(groupNotEmptyMessage);
        storage.removeItem(folderKeyPrefix + path);
        return;
      }
      case "remove":
        storage.removeItem(fileKey(path));
        return;
      case "write":
        if (storage.getItem(fileKey(path)) !== null) {
          if (request.skipExisting === true) return;
          throw new Error(fileExistsPrefix + path);
        }
        storage.setItem(fileKey(path), contentsOf(request));
        return;
      case "move":
      case "replace": {
        if (action === "replace" && request.destination === path) {
          storage.setItem(fileKey(path), contentsOf(request));
          return;
        }
        const destination = request.destination as string;
        splitLibraryPath(destination);
        const current = storage.getItem(fileKey(path));
        if (current === null || storage.getItem(fileKey(destination)) !== null) throw new Error(cannotMovePrefix + path);
        storage.setItem(fileKey(destination), action === "replace" ? contentsOf(request) : current);
        storage.removeItem(fileKey(path));
        return;
      }
      default:
        throw new Error(unknownActionMessage);
    }
  }

  return { scan, edit };
}

function contentsOf(request: LibraryEditRequest): string {
  if (typeof request.contents !== "string") throw new Error(missingDefinitionMessage);
  return request.contents;
}
