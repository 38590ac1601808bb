export {
  createDateTimeFormat,
  getLanguage,
  languageStorageKey,
  setLanguage,
  subscribeLanguage,
  translate,
  translateMessage,
  type Language,
} from "./language";
export { translationPrefixes, translations } from "./translations";
export { useLanguage } from "./useLanguage";
