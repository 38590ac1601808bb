// A library in a browser folder: one the user granted in an earlier session,
// or the origin-private file system's. The checks and the lock come from the
// locked store that wraps it.
import { fileExistsPrefix, missingDefinitionMessage, unknownActionMessage } from "../messages";
import { baseName, parentPath, splitLibraryPath } from "../paths";
import type { LibraryEditRequest, LibraryFile, LibraryScan, LibraryStore } from "../types";
import type { LibraryDirectoryHandle, LibraryFileHandle } from "./handles";

const isNotFound = (error: unknown) => error instanceof Error && error.name === "NotFoundError";

async function writeText(file: LibraryFileHandle, text: string): Promise<void> {
  const stream = await file.createWritable();
  try {
    await stream.write(text);
    await stream.close();
  } catch (error) {
    await stream.abort().catch(() => undefined);
    throw error;
  }
}

async function readText(file: LibraryFileHandle): Promise<string> {
  return (await file.getFile()).text();
}

export function directoryLibraryStore(root: LibraryDirectoryHandle): LibraryStore {
  async function folder(path: string, create = false): Promise<LibraryDirectoryHandle> {
    let handle = root;
    if (path === "") return handle;
    for (const part of splitLibraryPath(path)) handle = await handle.getDirectoryHandle(part, { create });
    return handle;
  }

  /** Creates a node file that must not exist yet; a failed write leaves no file behind. */
  async function createFile(path: string, text: string | undefined, skipExisting = false): Promise<void> {
    const parent = await folder(parentPath(path));
    const name = baseName(path);
    let exists = true;
    try {
      await parent.getFileHandle(name);
    } catch (error) {
      if (!isNotFound(error)) throw error;
      exists = false;
    }
    if (exists) {
      if (skipExisting) return;
      throw new Error(fileExistsPrefix + path);
    }
    if (typeof text !== "string") throw new Error(missingDefinitionMessage);
    const file = await parent.getFileHandle(name, { create: true });
    try {
      await writeText(file, text);
    } catch (error) {
      await parent.removeEntry(name).catch(() => undefined);
      throw error;
    }
  }

  async function scan(): Promise<LibraryScan> {
    const folders: string[] = [];
    const files: LibraryFile[] = [];
    const errors: string[] = [];
    const stack: [LibraryDirectoryHandle, string][] = [[root, ""]];
    while (stack.length > 0) {
      const [handle, base] = stack.pop()!;
      for await (const entry of handle.values()) {
        if (entry.name.startsWith(".")) continue;
        const path = base === "" ? entry.name : `${base}/${entry.name}`;
        if (entry.kind === "directory") {
          folders.push(path);
          stack.push([entry, path]);
        } else if (entry.name.toLowerCase().endsWith(".json")) {
          try {
            files.push({ path, contents: await readText(entry) });
          } catch {
            errors.push(path);
          }
        }
      }
    }
    return { folders, files, errors };
  }

  async function edit(request: LibraryEditRequest): Promise<void> {
    const { action, path } = request;
    splitLibraryPath(path);
    if (action === "folder") {
      await folder(path, true);
      return;
    }
    if (action === "write") {
      await createFile(path, request.contents, request.skipExisting === true);
      return;
    }
    if (action !== "remove" && action !== "remove-folder" && action !== "move" && action !== "replace") {
      throw new Error(unknownActionMessage);
    }
    const parent = await folder(parentPath(path));
    const name = baseName(path);
    if (action === "remove" || action === "remove-folder") {
      await parent.removeEntry(name);
      return;
    }
    const destination = request.destination as string;
    splitLibraryPath(destination);
    const file = await parent.getFileHandle(name);
    if (action === "replace" && typeof request.contents !== "string") throw new Error(missingDefinitionMessage);
    if (action === "replace" && destination === path) {
      await writeText(file, request.contents as string);
      return;
    }
    const text = action === "replace" ? (request.contents as string) : await readText(file);
    await createFile(destination, text);
    try {
      await parent.removeEntry(name);
    } catch (error) {
      await removeFile(destination).catch(() => undefined);
      throw error;
    }
  }

  async function removeFile(path: string): Promise<void> {
    await (await folder(parentPath(path))).removeEntry(baseName(path));
  }

  return { scan, edit };
}
