// The telemetry queue in the browser: IndexedDB database
// "vellicor.telemetry.v1" with one object store "events" keyed by event_id.
import type { TelemetryStore } from "./client";
import type { TelemetryEvent } from "./vocabulary";

const databaseName = "vellicor.telemetry.v1";
const storeName = "events";

function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(databaseName, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(storeName)) {
        request.result.createObjectStore(storeName, { keyPath: "event_id" });
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error("the telemetry database is blocked"));
  });
}

/** Runs one transaction on "events"; settles when it completes, fails or aborts. */
function transact<T>(
  database: IDBDatabase,
  mode: IDBTransactionMode,
  work: (store: IDBObjectStore) => IDBRequest<T> | void,
): Promise<T | undefined> {
  return new Promise((resolve, reject) => {
    const transaction = database.transaction(storeName, mode);
    const request = work(transaction.objectStore(storeName));
    transaction.oncomplete = () => resolve(request ? request.result : undefined);
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error ?? new Error("the transaction was aborted"));
  });
}

export function createBrowserEventStore(factory: IDBFactory | undefined = globalThis.indexedDB): TelemetryStore {
  let opening: Promise<IDBDatabase> | undefined;
  const database = (): Promise<IDBDatabase> => {
    if (!factory) return Promise.reject(new Error("IndexedDB is not available"));
    if (!opening) {
      opening = openDatabase(factory);
      // A failed open is tried again at the next use.
      opening.catch(() => (opening = undefined));
    }
    return opening;
  };
  return {
    async list() {
      const events = await transact(await database(), "readonly", (store) => store.getAll());
      return (events ?? []) as TelemetryEvent[];
    },
    async put(event) {
      await transact(await database(), "readwrite", (store) => {
        store.put(event);
      });
    },
    async remove(ids) {
      await transact(await database(), "readwrite", (store) => {
        for (const id of ids) store.delete(id);
      });
    },
    async clear() {
      await transact(await database(), "readwrite", (store) => {
        store.clear();
      });
    },
  };
}
