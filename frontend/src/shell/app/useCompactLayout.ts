// Whether the compact layout applies: narrow windows and coarse pointers,
// the same query as the style sheet's.
import { useSyncExternalStore } from "react";

export const compactLayoutQuery = "(max-width: 980px), (pointer: coarse)";

function query(): MediaQueryList | undefined {
  return typeof window === "undefined" || typeof window.matchMedia !== "function" ? undefined : window.matchMedia(compactLayoutQuery);
}

function subscribe(listener: () => void): () => void {
  const list = query();
  list?.addEventListener("change", listener);
  return () => list?.removeEventListener("change", listener);
}

export function isCompactLayout(): boolean {
  return query()?.matches ?? false;
}

export function useCompactLayout(): boolean {
  return useSyncExternalStore(subscribe, isCompactLayout, () => false);
}
