import { describe, expect, it } from "vitest";
import { translationEntries, translationPrefixes, translations } from "./translations";

const placeholders = (text: string) => [...new Set(text.match(/\{\d+\}/g) ?? [])].sort();

describe("dictionary", () => {
  it("has distinct keys, matching placeholders, and no key of digits only", () => {
    expect(translations.size).toBe(translationEntries.length);
    for (const [key, english] of translationEntries) {
      expect(placeholders(english), key).toEqual(placeholders(key));
      expect(key).not.toMatch(/^\d+$/);
    }
  });

  it("lists exactly the keys ending in a full-width colon or a blank as prefixes", () => {
    expect(translationPrefixes).toHaveLength(41);
    for (const prefix of translationPrefixes) {
      const english = translations.get(prefix)!;
      expect(english.endsWith(" "), prefix).toBe(true);
      for (const other of translationPrefixes) {
        if (other !== prefix) expect(other.startsWith(prefix), `${prefix} / ${other}`).toBe(false);
      }
    }
  });

  it("holds the product-name texts", () => {
    expect(translations.get("文件不是 Vellicor 项目。")).toBe("This file is not a Vellicor project.");
    expect(translations.get("不是可保存的 Vellicor 项目。")).toBe("This Vellicor project cannot be saved.");
  });
});
