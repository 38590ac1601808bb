// Storage amounts as the account page shows them.
import { getLanguage, translate } from "../../shell/i18n";

const mebibyte = 1048576;
const formats = new Map<string, { bytes: Intl.NumberFormat; mebibytes: Intl.NumberFormat }>();

function numberFormats() {
  const language = getLanguage();
  let entry = formats.get(language);
  if (!entry) {
    entry = { bytes: new Intl.NumberFormat(language), mebibytes: new Intl.NumberFormat(language, { maximumFractionDigits: 2 }) };
    formats.set(language, entry);
  }
  return entry;
}

/** A whole number of bytes, grouped for the current language, with " B". */
export function formatExactBytes(bytes: number): string {
  return `${numberFormats().bytes.format(bytes)} B`;
}

/** Null is unlimited; below 1/100 MiB (but above 0) the bytes; else MiB with at most 2 decimals. */
export function formatStorage(bytes: number | null): string {
  if (bytes === null) return translate("不限");
  if (bytes > 0 && bytes < mebibyte / 100) return formatExactBytes(bytes);
  return `${numberFormats().mebibytes.format(bytes / mebibyte)} MiB`;
}

/** A whole number for the current language. */
export function formatCount(value: number): string {
  return numberFormats().bytes.format(value);
}
