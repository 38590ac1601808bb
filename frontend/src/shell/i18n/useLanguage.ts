import { useSyncExternalStore } from "react";
import { getLanguage, subscribeLanguage, type Language } from "./language";

/** The current language for a component, which re-renders on every switch. */
export function useLanguage(): Language {
  return useSyncExternalStore(subscribeLanguage, getLanguage, getLanguage);
}
