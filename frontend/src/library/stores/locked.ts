// The browser stores' checks: every edit is checked, and an edit that adds a
// definition rescans the library and checks its id and title, all under one
// Web Lock shared by every tab of the page's origin.
import { checkEditRequest } from "../editRequest";
import { checkDefinitionUnique, checkSameDefinition } from "../paths";
import type { LibraryEditRequest, LibraryStore } from "../types";

export const libraryLockName = "vellicor.node-library";

/** The part of the Web Locks API that the library uses. */
export interface LibraryLocks {
  request<T>(name: string, options: { mode: "exclusive" }, run: () => Promise<T>): Promise<T>;
}

const pageLocks = (): LibraryLocks | undefined =>
  typeof navigator === "undefined" ? undefined : (navigator.locks as unknown as LibraryLocks | undefined);

export function lockedLibraryStore(store: LibraryStore, locks: LibraryLocks | undefined = pageLocks()): LibraryStore {
  async function checkedEdit(request: LibraryEditRequest): Promise<void> {
    const replace = request.action === "replace";
    if (replace || (request.action === "write" && request.skipExisting !== true)) {
      const { files } = await store.scan();
      if (replace) checkSameDefinition(request.contents, files.find((file) => file.path === request.path)?.contents);
      const others = replace ? files.filter((file) => file.path !== request.path) : files;
      checkDefinitionUnique(
        request.contents,
        others.map((file) => file.contents),
      );
    }
    await store.edit(request);
  }

  return {
    scan: () => store.scan(),
    async edit(request) {
      checkEditRequest(request);
      if (!locks) return checkedEdit(request);
      return locks.request(libraryLockName, { mode: "exclusive" }, () => checkedEdit(request));
    },
  };
}
