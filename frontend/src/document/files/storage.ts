// The page's localStorage, reached so that nothing here ever throws: a page
// without storage (or one that refuses access to it) simply keeps nothing.

/** The page's localStorage, or null when there is none or access is refused. */
export function localStore(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored text, or null when the key is absent or storage cannot be read. */
export function readStored(key: string): string | null {
  try {
    return localStore()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores the text; false when storage is missing or refuses it (quota, access). */
export function writeStored(key: string, value: string): boolean {
  try {
    const storage = localStore();
    if (!storage) return false;
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** Removes the key; a failure is ignored. */
export function removeStored(key: string): void {
  try {
    localStore()?.removeItem(key);
  } catch {
    // Nothing more can be done about a store that refuses a removal.
  }
}
