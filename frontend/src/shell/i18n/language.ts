// The interface language: the current choice, its storage and the two text
// functions. Every text is written in the code as its Chinese source text and
// shown as the dictionary's English while the language is "en".
import { translationPrefixes, translations } from "./translations";

export type Language = "en" | "zh-CN";

export const languageStorageKey = "vellicor.language";

type Listener = () => void;

function storage(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

function readStoredLanguage(): Language {
  // Outside a browser (tests, tools) the source texts are the natural choice.
  if (typeof window === "undefined") return "zh-CN";
  try {
    return storage()?.getItem(languageStorageKey) === "zh-CN" ? "zh-CN" : "en";
  } catch {
    return "en";
  }
}

function showOnDocument(language: Language): void {
  try {
    if (typeof document !== "undefined" && document.documentElement) {
      document.documentElement.lang = language;
    }
  } catch {
    // A missing or locked document element changes nothing about the language.
  }
}

let current: Language = readStoredLanguage();
const listeners = new Set<Listener>();
showOnDocument(current);

/** The current interface language, read anew at every call. */
export function getLanguage(): Language {
  return current;
}

/** Switches the language, stores it and tells every listener; the same language does nothing. */
export function setLanguage(language: Language): void {
  if (language === current) return;
  current = language;
  showOnDocument(language);
  try {
    storage()?.setItem(languageStorageKey, language);
  } catch {
    // The switch stays in effect until the page is reloaded.
  }
  for (const listener of [...listeners]) listener();
}

/** Adds a change listener; the returned function removes it again. */
export function subscribeLanguage(listener: Listener): () => void {
  const entry: Listener = () => listener();
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

const placeholder = /\{(\d+)\}/g;

/**
 * The English of a source text while the language is "en" (the text itself
 * otherwise, or when the dictionary lacks it); with arguments, "{n}" takes the
 * n-th argument, and a missing, null or undefined argument leaves "{n}" as written.
 */
export function translate(text: string, ...args: unknown[]): string {
  const shown = current === "en" ? (translations.get(text) ?? text) : text;
  if (args.length === 0) return shown;
  return shown.replace(placeholder, (whole, index: string) => {
    const value = args[Number(index)];
    return value === undefined || value === null ? whole : String(value);
  });
}

/**
 * Translates a message that arrives as a value: the whole message when it is a
 * key, else the one prefix key it starts with followed by the untranslated rest.
 */
export function translateMessage(message: string): string {
  if (current !== "en") return message;
  const whole = translations.get(message);
  if (whole !== undefined) return whole;
  for (const prefix of translationPrefixes) {
    if (message.startsWith(prefix)) return translations.get(prefix)! + message.slice(prefix.length);
  }
  return message;
}

/** A date-time formatter for the current language; an unknown time zone falls back to UTC. */
export function createDateTimeFormat(timeZone: string | undefined, options: Intl.DateTimeFormatOptions = {}): Intl.DateTimeFormat {
  try {
    return new Intl.DateTimeFormat(current, { ...options, timeZone });
  } catch (error) {
    if (error instanceof RangeError) return new Intl.DateTimeFormat(current, { ...options, timeZone: "UTC" });
    throw error;
  }
}
