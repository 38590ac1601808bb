import { afterEach, describe, expect, it } from "vitest";
import { getLanguage, setLanguage } from "../../shell/i18n/language";
import { pngFileName, projectFileName, sanitizeFileName } from "./fileNames";

afterEach(() => setLanguage("zh-CN"));

describe("file names", () => {
  it.each([
    ["a<b>:c", "a_b__c"],
    ['x"y/z\\w|v?u*t', "x_y_z_w_v_u_t"],
    ["name. .", "name"],
    ["name. . ", "name"],
    [". . ", ""],
    ["...", ""],
    ["a\tb", "a_b"],
    ["a\u0000b\u001fc\u007f", "a_b_c\u007f"],
    ["  padded  ", "padded"],
    ["\u00a0\u3000wide\u3000.\u00a0", "wide"],
    ["a.b", "a.b"],
    ["项目 一", "项目 一"],
  ])("sanitizeFileName(%j) is %j", (text, expected) => {
    expect(sanitizeFileName(text)).toBe(expected);
  });

  it("names a project file after the project, or the untitled name in the current language", () => {
    expect(getLanguage()).toBe("zh-CN");
    expect(projectFileName({ name: "Plan: A/B" })).toBe("Plan_ A_B.vellicor");
    expect(projectFileName({ name: ". . " })).toBe("未命名项目.vellicor");
    setLanguage("en");
    expect(projectFileName({ name: ". . " })).toBe("Untitled project.vellicor");
    const long = "n".repeat(300);
    expect(projectFileName({ name: long })).toHaveLength(309);
  });

  it("names a PNG after the first 64 code points of the title", () => {
    const title = "😀" + "t".repeat(99);
    const name = pngFileName(title);
    expect(name).toBe("😀" + "t".repeat(63) + ".png");
    expect(Array.from(name.slice(0, -4))).toHaveLength(64);
    // The cut comes first: a forbidden character beyond the 64th is gone, not replaced.
    expect(pngFileName("a".repeat(64) + "?")).toBe("a".repeat(64) + ".png");
    // A title that is cut to trailing blanks loses them.
    expect(pngFileName("b".repeat(60) + "    tail")).toBe("b".repeat(60) + ".png");
    expect(pngFileName(" ?. ")).toBe("_.png");
    expect(pngFileName(". .")).toBe("Vellicor.png");
    expect(pngFileName("")).toBe("Vellicor.png");
  });
});
