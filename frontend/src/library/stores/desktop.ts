// The desktop's library: the host's library folder, listed and changed by the
// host's library commands, which also lock, check and stamp every edit.
import { invokeCommand } from "../../host/bridge";
import { checkEditRequest } from "../editRequest";
import type { LibraryEditRequest, LibraryScan, LibraryStore } from "../types";

/** The host rejects with its message text; the stores reject with errors. */
export function asError(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(String(reason));
}

/** A host command call: resolves with the reply, rejects with the host's text. */
export type InvokeHost = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export function desktopLibraryStore(invoke: InvokeHost = invokeCommand): LibraryStore {
  return {
    scan: () => (invoke("library_list") as Promise<LibraryScan>).catch((reason: unknown) => Promise.reject(asError(reason))),
    async edit(request: LibraryEditRequest) {
      checkEditRequest(request);
      try {
        await invoke("library_edit", request as unknown as Record<string, unknown>);
      } catch (reason) {
        throw asError(reason);
      }
    },
  };
}
