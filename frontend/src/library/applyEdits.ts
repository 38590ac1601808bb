// Applies a plan of edits to a store: all at once where the store can, else
// one by one until the first failure.
import type { LibraryEditRequest, LibraryStore } from "./types";

export async function applyLibraryEdits(store: LibraryStore, requests: readonly LibraryEditRequest[]): Promise<void> {
  if (requests.length === 0) return;
  if (store.editAll) {
    await store.editAll(requests);
    return;
  }
  for (const request of requests) await store.edit(request);
}
