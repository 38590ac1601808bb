import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../../shell/i18n";
import { formatStorage } from "./storageText";

afterEach(() => setLanguage("zh-CN"));

describe("formatStorage", () => {
  it.each<[number | null, string, string]>([
    [null, "不限", "Unlimited"],
    [0, "0 MiB", "0 MiB"],
    [1, "1 B", "1 B"],
    [10485, "10,485 B", "10,485 B"],
    [10486, "0.01 MiB", "0.01 MiB"],
    [1572864, "1.5 MiB", "1.5 MiB"],
    [1048576 * 2048, "2,048 MiB", "2,048 MiB"],
    [5_000_000, "4.77 MiB", "4.77 MiB"],
  ])("shows %s bytes as %s", (bytes, chinese, english) => {
    setLanguage("zh-CN");
    expect(formatStorage(bytes)).toBe(chinese);
    setLanguage("en");
    expect(formatStorage(bytes)).toBe(english);
  });
});
