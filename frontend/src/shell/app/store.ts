// A small synchronous store: every update sees the latest state at once, an
// update that returns the state unchanged notifies nobody, and React reads
// it through useSyncExternalStore. Keeping all of the root component's state
// in one such store lets a command read what an earlier command just wrote
// and lets a whole batch of changes be taken back in one update.
import { useSyncExternalStore } from "react";

export interface Store<S> {
  get(): S;
  /** Applies the update to the latest state; nothing happens when it returns that state itself. */
  set(update: (state: S) => S): void;
  subscribe(listener: () => void): () => void;
}

export function createStore<S>(initial: S): Store<S> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(update) {
      const next = update(state);
      if (Object.is(next, state)) return;
      state = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      const entry = () => listener();
      listeners.add(entry);
      return () => {
        listeners.delete(entry);
      };
    },
  };
}

export function useStore<S>(store: Store<S>): S {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
