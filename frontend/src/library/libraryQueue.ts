// One library as the editor holds it: its store, its current catalog and a
// queue that runs every operation on it strictly one after another.
import { applyLibraryEdits } from "./applyEdits";
import { loadLibraryCatalog } from "./catalog";
import { noLibraryFolderMessage, signInFirstMessage } from "./messages";
import { emptyCatalog, type LibraryCatalog, type LibraryEditRequest, type LibraryStore } from "./types";

export interface NodeLibraryState {
  catalog: LibraryCatalog;
  ready: boolean;
  error?: string;
}

export type LibraryPlan = (catalog: LibraryCatalog) => readonly LibraryEditRequest[] | undefined | void;

export interface NodeLibraryOperations {
  /** Plans edits on a fresh catalog, applies them and reads the library again. */
  change(plan: LibraryPlan): Promise<LibraryCatalog>;
  snapshot(): Promise<LibraryCatalog | undefined>;
  reload(): Promise<LibraryCatalog>;
  connect(store: LibraryStore): Promise<LibraryCatalog>;
  replaceStore(store: LibraryStore): void;
  disconnect(): void;
}

export interface NodeLibraryController extends NodeLibraryOperations {
  state(): NodeLibraryState;
  subscribe(listener: () => void): () => void;
  /** Opens the local library unless one is connected; a failure only shows as the error. */
  start(): Promise<void>;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** `open` opens a library store when none is connected; without it, reload needs a connected store. */
export function createNodeLibraryController(open?: () => Promise<LibraryStore>): NodeLibraryController {
  let state: NodeLibraryState = { catalog: emptyCatalog, ready: false };
  let current: { store: LibraryStore; catalog: LibraryCatalog } | undefined;
  let queue: Promise<unknown> = Promise.resolve();
  const listeners = new Set<() => void>();

  const publish = (next: NodeLibraryState) => {
    state = next;
    for (const listener of listeners) listener();
  };

  /** Runs the operation after every earlier one has settled; its failure is its own. */
  function enqueue<T>(operation: () => Promise<T>): Promise<T> {
    const result = queue.then(operation);
    queue = result.catch(() => undefined);
    return result;
  }

  async function load(store: LibraryStore): Promise<LibraryCatalog> {
    try {
      const catalog = await loadLibraryCatalog(store);
      current = { store, catalog };
      publish({ catalog, ready: true });
      return catalog;
    } catch (error) {
      publish({ catalog: state.catalog, ready: current?.store === store ? state.ready : false, error: messageOf(error) });
      throw error;
    }
  }

  return {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start: () =>
      enqueue(async () => {
        if (current || !open) return;
        try {
          await load(await open());
        } catch (error) {
          publish({ ...state, error: messageOf(error) });
        }
      }),
    change: (plan) =>
      enqueue(async () => {
        if (!current) throw new Error(noLibraryFolderMessage);
        const { store } = current;
        const requests = plan(await load(store)) ?? [];
        if (requests.length === 0) return current.catalog;
        let failure: unknown;
        try {
          await applyLibraryEdits(store, requests);
        } catch (error) {
          failure = error;
        }
        const catalog = await load(store);
        if (failure !== undefined) {
          publish({ ...state, error: messageOf(failure) });
          throw failure;
        }
        return catalog;
      }),
    snapshot: () => enqueue(async () => current?.catalog),
    reload: () =>
      enqueue(async () => {
        if (current) return load(current.store);
        if (!open) throw new Error(signInFirstMessage);
        return load(await open());
      }),
    connect: (store) => enqueue(() => load(store)),
    replaceStore(store) {
      if (current) current = { store, catalog: current.catalog };
    },
    disconnect() {
      current = undefined;
      publish({ catalog: emptyCatalog, ready: false });
    },
  };
}
