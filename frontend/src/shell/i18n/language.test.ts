import { afterEach, describe, expect, it, vi } from "vitest";
import {
  createDateTimeFormat,
  getLanguage,
  setLanguage,
  subscribeLanguage,
  translate,
  translateMessage,
} from "./language";

afterEach(() => {
  setLanguage("zh-CN");
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe("translate", () => {
  it.each([
    ["en", "个", [], ""],
    ["zh-CN", "个", [], "个"],
    ["en", "{0} 个节点", [3], "3 nodes"],
    ["en", "{0} 个节点", [], "{0} nodes"],
    ["en", "{0} 个节点", [undefined], "{0} nodes"],
    ["en", "{0} 个节点", [null], "{0} nodes"],
    ["zh-CN", "{0} 个节点", [7], "7 个节点"],
    ["en", "{0}（{1}）", ["a", 2], "a (2)"],
    ["en", "没有这个词条 {0}", ["x"], "没有这个词条 x"],
    ["en", "未命名项目 ", [], "未命名项目 "],
  ] as const)("%s %j %j -> %j", (language, text, args, expected) => {
    setLanguage(language);
    expect(translate(text, ...args)).toBe(expected);
  });
});

describe("translateMessage", () => {
  it.each([
    ["en", "无法读取项目：拒绝访问。 (os error 5)", "Unable to read project: 拒绝访问。 (os error 5)"],
    ["zh-CN", "无法读取项目：拒绝访问。 (os error 5)", "无法读取项目：拒绝访问。 (os error 5)"],
    ["en", "项目文件版本号无效。", "The project file version is invalid."],
    ["en", "未知节点类型 ", "Unknown node type "],
    ["en", "不支持的项目文件版本（文件 / 支持）：2 / 1", "Unsupported project file version (file / supported): 2 / 1"],
    ["en", "每个输入端口保留最后一条连线，已移除 {0} 条多余连线。", "Kept the last connection for each input port and removed {0} extra connections."],
    ["en", "INVALID_ROUTE", "INVALID_ROUTE"],
    ["en", "链接不能直接运行程序、脚本或快捷方式。", "Links cannot run programs, scripts, or shortcuts directly."],
    ["en", "这个链接类型无法打开。", "This link type cannot be opened."],
    ["en", "系统无法打开此链接，请检查默认程序设置。", "The system could not open the link. Check your default app settings."],
    ["en", "无法定位链接文件：No such file or directory (os error 2)", "Unable to locate linked file: No such file or directory (os error 2)"],
    ["en", "无法读取图片：No such file or directory (os error 2)", "Unable to read image: No such file or directory (os error 2)"],
    ["en", "图片路径必须指向图片文件。", "The path must point to an image file."],
    ["en", "本地图片格式不受支持。", "Unsupported local image format."],
    ["en", "请使用完整的本地路径。", "Use a full local path."],
    ["en", "文件链接无效。", "Invalid file link."],
    ["en", "本地路径无效。", "Invalid local path."],
    ["en", "相对路径需要已打开或已保存的本地项目。", "相对路径需要已打开或已保存的本地项目。"],
    ["en", "请使用 .png 文件扩展名。", "请使用 .png 文件扩展名。"],
    ["zh-CN", "Invalid PNG export data.", "Invalid PNG export data."],
  ] as const)("%s %j", (language, message, expected) => {
    setLanguage(language);
    expect(translateMessage(message)).toBe(expected);
  });
});

describe("language switching", () => {
  it("notifies listeners in order only on a real change, and unsubscribes", () => {
    setLanguage("zh-CN");
    const calls: string[] = [];
    const offA = subscribeLanguage(() => calls.push("a:" + getLanguage()));
    const offB = subscribeLanguage(() => calls.push("b:" + getLanguage()));
    setLanguage("zh-CN");
    setLanguage("en");
    offA();
    setLanguage("zh-CN");
    offB();
    setLanguage("en");
    expect(calls).toEqual(["a:en", "b:en", "b:zh-CN"]);
  });

  it("writes storage on a switch and never throws when storage fails", () => {
    const setItem = vi.fn(() => {
      throw new Error("quota");
    });
    vi.stubGlobal("window", { localStorage: { getItem: () => null, setItem } });
    setLanguage("en");
    expect(setItem).toHaveBeenCalledWith("vellicor.language", "en");
    expect(getLanguage()).toBe("en");
    setLanguage("en");
    expect(setItem).toHaveBeenCalledTimes(1);
  });
});

describe("language at load", () => {
  it.each([
    ["zh-CN", "zh-CN"],
    ["zh-cn", "en"],
    ["fr", "en"],
    [null, "en"],
  ] as const)("stored %j reads as %j", async (stored, expected) => {
    vi.stubGlobal("window", { localStorage: { getItem: () => stored, setItem: () => {} } });
    const fresh = await import("./language");
    expect(fresh.getLanguage()).toBe(expected);
  });

  it("reads English when storage throws, and the source texts without a window", async () => {
    vi.stubGlobal("window", {
      get localStorage(): Storage {
        throw new Error("denied");
      },
    });
    expect((await import("./language")).getLanguage()).toBe("en");
    vi.unstubAllGlobals();
    vi.resetModules();
    expect((await import("./language")).getLanguage()).toBe("zh-CN");
  });

  it("marks the document element with the language", async () => {
    const documentElement = { lang: "" };
    vi.stubGlobal("window", { localStorage: { getItem: () => "zh-CN", setItem: () => {} } });
    vi.stubGlobal("document", { documentElement });
    const fresh = await import("./language");
    expect(documentElement.lang).toBe("zh-CN");
    fresh.setLanguage("en");
    expect(documentElement.lang).toBe("en");
  });
});

describe("createDateTimeFormat", () => {
  it("falls back to UTC for an unknown time zone", () => {
    setLanguage("en");
    const format = createDateTimeFormat("Not/AZone", { hour: "2-digit", hourCycle: "h23" });
    expect(format.resolvedOptions().timeZone).toBe("UTC");
    expect(format.resolvedOptions().locale).toMatch(/^en/);
    expect(createDateTimeFormat("Asia/Shanghai").resolvedOptions().timeZone).toBe("Asia/Shanghai");
  });
});
