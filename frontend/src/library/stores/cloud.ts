// The account's cloud library: read whole, changed in memory and written back
// whole with the revision it was read at. On the desktop every scan also
// leaves a local copy with the host.
import { invokeCommand, isDesktop } from "../../host/bridge";
import { isRecord, parseNodeDefinition } from "../../document";
import { isBuiltinFolderPath, isBuiltinId } from "../../Nodes/builtinLibrary";
import { translate, translateMessage } from "../../shell/i18n";
import { checkEditRequest } from "../editRequest";
import {
  builtinNotRemovableMessage,
  cannotMovePrefix,
  cloudCopyFailedMessage,
  fileExistsPrefix,
  groupNotEmptyMessage,
  missingDefinitionMessage,
} from "../messages";
import { ancestorPaths, checkDefinitionUnique, checkSameDefinition, isBuiltinDefinition, parseNodeText, splitLibraryPath } from "../paths";
import type { CloudLibrary, LibraryEditRequest, LibraryScan, LibraryStore } from "../types";
import type { InvokeHost } from "./desktop";
import { accountLibraryService, type CloudLibraryService, type CloudSession } from "./cloudService";

/** Adds the path and every folder above it. */
export function addFolderWithAncestors(folders: Set<string>, path: string): void {
  splitLibraryPath(path);
  for (const folder of ancestorPaths(path)) folders.add(folder);
}

function holdsBuiltinId(text: string): boolean {
  try {
    const value = parseNodeText(text);
    return isRecord(value) && typeof value.id === "string" && isBuiltinId(value.id);
  } catch {
    return false;
  }
}

/** The cloud document without copies of built-in nodes and without system-group folders that hold none of the rest. */
export function filterCloudLibrary(library: CloudLibrary): { folders: Set<string>; files: Map<string, string> } {
  const files = new Map<string, string>();
  for (const file of library.files) if (!holdsBuiltinId(file.contents)) files.set(file.path, file.contents);
  const paths = [...files.keys()];
  const folders = new Set(
    library.folders.filter((folder) => !isBuiltinFolderPath(folder) || paths.some((path) => path.startsWith(folder + "/"))),
  );
  return { folders, files };
}

/** The name of the account's local copy: SHA-256 of the server, a line feed and the user's id, in lower-case hex. */
export async function cloudCacheKey(session: Pick<CloudSession, "server" | "user">): Promise<string> {
  const bytes = new TextEncoder().encode(`${session.server}\n${String(session.user.id)}`);
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** The local copy's text: revision, folders, files, each file path then contents. */
export function cloudCopyText(revision: number, folders: Iterable<string>, files: Map<string, string>): string {
  return JSON.stringify({
    revision,
    folders: [...folders],
    files: Array.from(files, ([path, contents]) => ({ path, contents })),
  });
}

export interface CloudStoreOptions {
  service?: CloudLibraryService;
  desktop?: boolean;
  invoke?: InvokeHost;
}

function contentsOf(request: LibraryEditRequest): string {
  if (typeof request.contents !== "string") throw new Error(missingDefinitionMessage);
  return request.contents;
}

/** Applies one request to the library in memory; throws without changing anything when it is refused. */
function applyCloudEdit(folders: Set<string>, files: Map<string, string>, request: LibraryEditRequest): void {
  checkEditRequest(request);
  const { path } = request;
  const below = (item: string) => item.startsWith(path + "/");
  switch (request.action) {
    case "folder":
      addFolderWithAncestors(folders, path);
      return;
    case "remove-folder":
      if ([...folders].some(below) || [...files.keys()].some(below)) throw new Error(groupNotEmptyMessage);
      folders.delete(path);
      return;
    case "write": {
      const skip = request.skipExisting === true;
      if (skip && files.has(path)) return;
      if (files.has(path) || folders.has(path)) throw new Error(fileExistsPrefix + path);
      const contents = contentsOf(request);
      if (!skip) checkDefinitionUnique(contents, files.values());
      files.set(path, contents);
      return;
    }
    case "move":
    case "replace": {
      const destination = request.destination as string;
      splitLibraryPath(destination);
      const current = files.get(path);
      if (current === undefined || (destination !== path && files.has(destination)) || folders.has(destination)) {
        throw new Error(cannotMovePrefix + path);
      }
      let text = current;
      if (request.action === "replace") {
        text = contentsOf(request);
        checkSameDefinition(text, current);
        checkDefinitionUnique(text, [...files].filter(([other]) => other !== path).map(([, contents]) => contents));
      }
      files.delete(path);
      files.set(destination, text);
      return;
    }
    default: {
      const current = files.get(path);
      if (current !== undefined && holdsBuiltinDefinition(current)) throw new Error(builtinNotRemovableMessage);
      files.delete(path);
    }
  }
}

function holdsBuiltinDefinition(text: string): boolean {
  try {
    return isBuiltinDefinition(parseNodeDefinition(parseNodeText(text)));
  } catch {
    return false;
  }
}

export function cloudLibraryStore(session: CloudSession, options: CloudStoreOptions = {}): LibraryStore {
  const service = options.service ?? accountLibraryService;
  const desktop = options.desktop ?? isDesktop;
  const invoke = options.invoke ?? invokeCommand;
  let key: Promise<string> | undefined;

  async function scan(): Promise<LibraryScan> {
    const library = await service.read(session);
    const { folders, files } = filterCloudLibrary(library);
    if (desktop) {
      key ??= cloudCacheKey(session);
      try {
        await invoke("library_cache_account", { key: await key, contents: cloudCopyText(library.revision, folders, files) });
      } catch (reason) {
        const message = reason instanceof Error ? reason.message : String(reason);
        throw new Error(translate(cloudCopyFailedMessage) + " " + translateMessage(message));
      }
    }
    return {
      folders: [...folders],
      errors: [],
      files: Array.from(files, ([path, contents]) => ({ path, contents })),
    };
  }

  async function editAll(requests: readonly LibraryEditRequest[]): Promise<void> {
    const library = await service.read(session);
    const { folders, files } = filterCloudLibrary(library);
    for (const request of requests) applyCloudEdit(folders, files, request);
    await service.write(session, {
      revision: library.revision,
      folders: [...folders],
      files: Array.from(files, ([path, contents]) => ({ path, contents })),
    });
  }

  return { scan, edit: (request) => editAll([request]), editAll };
}
