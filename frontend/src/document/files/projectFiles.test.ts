import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../../shell/i18n/language";
import { setTelemetryClient } from "../../telemetry/telemetry";
import { parseProjectText } from "../read";
import type { Project, TaskNode } from "../types";
import { serializeProject } from "../write";
import { smallProject } from "./fixtures/fakes";

const host = vi.hoisted(() => ({
  desktop: true,
  calls: [] as Array<[string, unknown]>,
  reply: (_command: string, _args: unknown): unknown => null,
  /** What went through commands sent in parts, in order: "part", "finish" or "drop". */
  parts: [] as string[],
}));
vi.mock("../../host/bridge", () => {
  const invokeCommand = async (command: string, args: unknown) => {
    // A project text comes as a raw body; recorded as the arguments it stands for.
    if (args instanceof Uint8Array && command.startsWith("save_project")) {
      const text = new TextDecoder("utf-8", { fatal: true }).decode(args);
      const line = text.indexOf("\n");
      args = { ...JSON.parse(text.slice(0, line)), contents: text.slice(line + 1) };
    }
    host.calls.push([command, args]);
    return host.reply(command, args);
  };
  return {
    get isDesktop() {
      return host.desktop;
    },
    invokeCommand,
    // The parts are joined as the host joins them, and the command runs on the whole body.
    beginCommand: (command: string) => {
      const parts: Uint8Array[] = [];
      return {
        send: (part: Uint8Array) => {
          host.parts.push("part");
          parts.push(part.slice());
        },
        finish: (last: Uint8Array) => {
          host.parts.push("finish");
          const body = new Uint8Array([...parts, last].reduce((sum, part) => sum + part.byteLength, 0));
          [...parts, last].reduce((at, part) => (body.set(part, at), at + part.byteLength), 0);
          return invokeCommand(command, body);
        },
        drop: () => void host.parts.push("drop"),
      };
    },
  };
});
const downloads = vi.hoisted(() => [] as Array<{ blob: Blob; name: string }>);
vi.mock("./browserFiles", async (original) => ({
  ...(await original<typeof import("./browserFiles")>()),
  downloadBlob: (blob: Blob, name: string) => downloads.push({ blob, name }),
}));

const { openLocalProject, openRecentLocalProject, saveLocalProject, saveLocalProjectAs, writeFileHandle, saveCanvasPng } = await import("./index");

const telemetry = { record: vi.fn(), feature: vi.fn(), error: vi.fn(), operation: vi.fn() };
setTelemetryClient(telemetry);
const project: Project = parseProjectText(JSON.stringify(smallProject("Plan: A")));
const fileText = serializeProject(project, true);
const domError = (name: string) => new DOMException("picker", name);

/** The operations reported to telemetry: [name, outcome, mode], and whether the duration was a number. */
function operations() {
  return telemetry.operation.mock.calls.map(([name, outcome, duration, mode]) => [name, outcome, mode, typeof duration === "number" && duration >= 0]);
}

/** A file handle whose stream records its calls and fails where told. */
function fakeHandle(contents = "", fail: { write?: Error; close?: Error; abort?: Error; create?: Error } = {}) {
  const log: string[] = [];
  const handle = {
    name: "picked.vellicor",
    getFile: async () => new File([contents], "picked.vellicor"),
    createWritable: async () => {
      if (fail.create) throw fail.create;
      return {
        write: async (text: string) => {
          log.push("write:" + text.length);
          if (fail.write) throw fail.write;
        },
        close: async () => {
          log.push("close");
          if (fail.close) throw fail.close;
        },
        abort: async () => {
          log.push("abort");
          if (fail.abort) throw fail.abort;
        },
      };
    },
  };
  return { handle: handle as unknown as FileSystemFileHandle, log };
}

beforeEach(() => {
  host.desktop = true;
  host.calls = [];
  host.reply = () => null;
  host.parts = [];
  downloads.length = 0;
  vi.clearAllMocks();
});
afterEach(() => {
  vi.unstubAllGlobals();
  setLanguage("zh-CN");
});

describe("on the desktop", () => {
  it("opens through the host dialog in the current language, or nothing when cancelled", async () => {
    expect(await openLocalProject()).toBeNull();
    host.reply = () => ({ contents: "{}", path: "/home/u/a.vellicor" });
    setLanguage("en");
    expect(await openLocalProject()).toEqual({ contents: "{}", target: { kind: "desktop", path: "/home/u/a.vellicor" } });
    expect(host.calls).toEqual([
      ["open_project", { language: "zh-CN" }],
      ["open_project", { language: "en" }],
    ]);
    expect(await openRecentLocalProject("/home/u/b.vellicor")).toEqual({ contents: "{}", target: { kind: "desktop", path: "/home/u/a.vellicor" } });
    expect(host.calls[2]).toEqual(["open_recent_project", { path: "/home/u/b.vellicor" }]);
    expect(operations()).toEqual([
      ["local.open", "cancelled", "local", true],
      ["local.open", "success", "local", true],
      ["local.open", "success", "local", true],
    ]);
    expect(telemetry.error).not.toHaveBeenCalled();
  });

  it("saves exactly the checked 2-space text to the path it came from", async () => {
    await saveLocalProject({ kind: "desktop", path: "/p/a.vellicor" }, project);
    expect(host.calls).toEqual([["save_project", { path: "/p/a.vellicor", contents: fileText }]]);
    expect(fileText).toMatch(/^\{\n {2}"nodes"/);
    expect(fileText.endsWith("}")).toBe(true);
    expect(operations()).toEqual([["local.save", "success", "local", true]]);
  });

  it("saves as through the host dialog with the proposed file name, then sends the text to the place chosen there", async () => {
    host.reply = (_command, args) => ((args as { choose?: boolean }).choose ? { choice: "c1" } : "/p/Plan_ A.vellicor");
    expect(await saveLocalProjectAs(project)).toEqual({ kind: "desktop", path: "/p/Plan_ A.vellicor" });
    // Cancelled in the dialog: the text is not sent.
    host.reply = () => null;
    expect(await saveLocalProjectAs({ ...project, name: ". . " })).toBeNull();
    // The open project's file goes along: the dialog starts in its folder.
    expect(await saveLocalProjectAs(project, "/p/Plan_ A.vellicor")).toBeNull();
    expect(host.calls).toEqual([
      ["save_project_as", { filename: "Plan_ A.vellicor", language: "zh-CN", choose: true }],
      ["save_project_as", { choice: "c1", contents: fileText }],
      ["save_project_as", { filename: "未命名项目.vellicor", language: "zh-CN", choose: true }],
      ["save_project_as", { filename: "Plan_ A.vellicor", language: "zh-CN", projectPath: "/p/Plan_ A.vellicor", choose: true }],
    ]);
    expect(operations()).toEqual([
      ["local.save_as", "success", "local", true],
      ["local.save_as", "cancelled", "local", true],
      ["local.save_as", "cancelled", "local", true],
    ]);
  });

  it("passes the host's message on unchanged and reports the failure", async () => {
    host.reply = () => Promise.reject("无法写入项目：No space left on device (os error 28)");
    await expect(saveLocalProject({ kind: "desktop", path: "/p/a.vellicor" }, project)).rejects.toBe("无法写入项目：No space left on device (os error 28)");
    await expect(openRecentLocalProject("/gone")).rejects.toBe("无法写入项目：No space left on device (os error 28)");
    expect(telemetry.error.mock.calls).toEqual([
      ["project", "LOCAL_FILE_ERROR"],
      ["project", "LOCAL_FILE_ERROR"],
    ]);
    expect(operations()).toEqual([
      ["local.save", "failure", "local", true],
      ["local.open", "failure", "local", true],
    ]);
    // The error comes first, the operation last.
    expect(telemetry.error.mock.invocationCallOrder[0]).toBeLessThan(telemetry.operation.mock.invocationCallOrder[0]);
  });

  it("writes nothing for a project that would not open again", async () => {
    const broken = { ...project, nodes: [...project.nodes, { ...project.nodes[0] }] };
    await expect(saveLocalProject({ kind: "desktop", path: "/p/a.vellicor" }, broken)).rejects.toThrow("项目中存在重复的标识。");
    await expect(saveLocalProjectAs(broken)).rejects.toThrow("项目中存在重复的标识。");
    expect(host.calls).toEqual([]);
    expect(operations().map(([name, outcome]) => [name, outcome])).toEqual([
      ["local.save", "failure"],
      ["local.save_as", "failure"],
    ]);
  });

  it("sends a long text to the host in parts as it is written, and runs the save on the whole of it only once it is checked", async () => {
    const note = "说明 ü ".repeat(400);
    const first = project.nodes[0] as TaskNode;
    const nodes: TaskNode[] = Array.from({ length: 2500 }, (_, i) => ({ ...first, id: `n${i}`, data: { ...first.data, note: `${i} ${note}` } }));
    const large: Project = { ...project, nodes, edges: [] };
    const text = serializeProject(large, true);
    expect(text.length).toBeGreaterThan(3 * 2 ** 21);
    await saveLocalProject({ kind: "desktop", path: "/p/a.vellicor" }, large);
    expect(host.calls).toEqual([["save_project", { path: "/p/a.vellicor", contents: text }]]);
    expect(host.parts.filter((step) => step === "part").length).toBeGreaterThanOrEqual(3);
    expect(host.parts.at(-1)).toBe("finish");

    // A fault that only reading the written text back finds, after the
    // parts have gone: they are given up and nothing runs.
    host.calls = [];
    host.parts = [];
    const broken = { ...large, nodes: [...nodes, { ...nodes[0]! }] };
    await expect(saveLocalProject({ kind: "desktop", path: "/p/a.vellicor" }, broken)).rejects.toThrow("项目中存在重复的标识。");
    expect(host.parts.filter((step) => step === "part").length).toBeGreaterThanOrEqual(3);
    expect(host.parts.at(-1)).toBe("drop");
    expect(host.parts).not.toContain("finish");
    expect(host.calls).toEqual([]);
  });

  // Whether a task queued before the save ran before the host got the text:
  // a short save is checked and sent in the task it starts in, a long one
  // lets the page draw and take input between its steps; a save as always
  // lets the page draw first, its choice of place having just closed.
  it.each([
    ["a save, its check short", false, 0, () => saveLocalProject({ kind: "desktop", path: "/p/a.vellicor" }, project)],
    ["a save as, its check short", true, 0, () => saveLocalProjectAs(project)],
    ["a save, its check long", true, 30, () => saveLocalProject({ kind: "desktop", path: "/p/a.vellicor" }, project)],
    ["a save as, its check long", true, 30, () => saveLocalProjectAs(project)],
  ])("%s: the page turns before the host gets the text: %s", async (_, turns, msPerReading, save) => {
    let clock = 1000;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += msPerReading));
    let otherTaskRan = false;
    const seen: boolean[] = [];
    host.reply = () => {
      seen.push(otherTaskRan);
      return null;
    };
    const other = setTimeout(() => (otherTaskRan = true), 0);
    try {
      await save();
    } finally {
      clearTimeout(other);
      vi.restoreAllMocks();
    }
    expect(seen).toEqual([turns]);
  });

  /** The host's answers to the PNG export: the dialog alone answers `chosen`, the picture `true`. */
  const pngHost = (chosen: unknown) => (_command: string, body: unknown) =>
    new TextDecoder().decode(body as Uint8Array).includes('"choose":true') ? chosen : true;
  const headOf = (body: Uint8Array) => new TextDecoder().decode(body.slice(0, body.indexOf(10) + 1));

  it("shows the host's save dialog before the picture is made, then hands the picture to the place chosen there", async () => {
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 1, 2]);
    host.reply = pngHost({ choice: "c1" });
    setLanguage("en");
    let made!: (picture: Blob) => void;
    const saving = saveCanvasPng(new Promise<Blob>((done) => (made = done)), "主画布: 1");
    await vi.waitFor(() => expect(host.calls.length).toBe(1));
    const [command, body] = host.calls[0] as [string, Uint8Array];
    expect(command).toBe("save_canvas_png");
    // The dialog alone: the header line and nothing after it.
    expect(new TextDecoder().decode(body)).toBe('{"filename":"主画布_ 1.png","language":"en","choose":true}\n');
    made(new Blob([png], { type: "image/png" }));
    expect(await saving).toBe(true);
    const [, sent] = host.calls[1] as [string, Uint8Array];
    const head = '{"choice":"c1"}\n';
    expect(headOf(sent)).toBe(head);
    expect([...sent.slice(head.length)]).toEqual([...png]);
  });

  it("sends no picture after a cancelled save dialog, nor waits for it", async () => {
    host.reply = pngHost(null);
    expect(await saveCanvasPng(new Promise<Blob>(() => undefined), "x")).toBe(false);
    expect(host.calls.length).toBe(1);
  });

  it("names the open project's file in the PNG header while the header stays within the host's 1024 bytes", async () => {
    host.reply = pngHost(null);
    setLanguage("en");
    const headFor = async (projectPath: string) => {
      host.calls.length = 0;
      await saveCanvasPng(new Blob([]), "x", projectPath);
      return headOf((host.calls[0] as [string, Uint8Array])[1]);
    };
    expect(await headFor("/work/plan.vellicor")).toBe('{"filename":"x.png","language":"en","choose":true,"projectPath":"/work/plan.vellicor"}\n');
    // 1024 bytes with the line feed is the most; one byte more and the path is left out.
    const fitting = "/" + "a".repeat(1024 - '{"filename":"x.png","language":"en","choose":true,"projectPath":"/"}\n'.length);
    expect(new TextEncoder().encode(await headFor(fitting)).length).toBe(1024);
    expect(await headFor(fitting + "a")).toBe('{"filename":"x.png","language":"en","choose":true}\n');
  });
});

describe("in a browser", () => {
  beforeEach(() => {
    host.desktop = false;
  });

  it.each([
    ["no picker", undefined, "file-input", "success"],
    ["a closed picker", () => Promise.reject(domError("AbortError")), null, "cancelled"],
    ["a refused picker", () => Promise.reject(domError("SecurityError")), "file-input", "success"],
    ["no file chosen", () => Promise.resolve([]), null, "cancelled"],
  ])("opening with %s gives %j", async (_name, picker, expected, outcome) => {
    vi.stubGlobal("showOpenFilePicker", picker);
    expect(await openLocalProject()).toBe(expected);
    expect(operations()).toEqual([["local.open", outcome, "local", true]]);
  });

  it("opens a picked file with the one project file type, and passes other picker errors on", async () => {
    const { handle } = fakeHandle("{text}");
    const picker = vi.fn(async () => [handle]);
    vi.stubGlobal("showOpenFilePicker", picker);
    setLanguage("en");
    expect(await openLocalProject()).toEqual({ contents: "{text}", target: { kind: "browser", handle } });
    expect(picker).toHaveBeenCalledWith({ multiple: false, types: [{ description: "Vellicor projects", accept: { "application/json": [".vellicor", ".json"] } }] });
    const failure = domError("NotAllowedError");
    vi.stubGlobal("showOpenFilePicker", () => Promise.reject(failure));
    await expect(openLocalProject()).rejects.toBe(failure);
    expect(telemetry.error).toHaveBeenCalledWith("project", "LOCAL_FILE_ERROR");
  });

  it("saves back through the file handle, and refuses a read-only target with its message", async () => {
    const { handle, log } = fakeHandle();
    await saveLocalProject({ kind: "browser", handle }, project);
    expect(log).toEqual(["write:" + fileText.length, "close"]);
    await expect(saveLocalProject({ kind: "read-only", name: "Plan.vellicor" }, project)).rejects.toThrow("当前浏览器无法直接写回「Plan.vellicor」，请使用「另存为」。");
    setLanguage("en");
    await expect(saveLocalProject({ kind: "read-only", name: "Plan.vellicor" }, project)).rejects.toThrow("Use Save as to save a copy of “Plan.vellicor” in this browser.");
    expect(operations().map(([name, outcome]) => [name, outcome])).toEqual([
      ["local.save", "success"],
      ["local.save", "failure"],
      ["local.save", "failure"],
    ]);
  });

  it.each([
    ["writing", { write: new Error("disk full") }, ["write", "abort"], "disk full"],
    ["closing", { close: new Error("closing failed") }, ["write", "close", "abort"], "closing failed"],
    ["writing, with a failing abort", { write: new Error("first"), abort: new Error("second") }, ["write", "abort"], "first"],
  ])("aborts the stream when %s fails and throws the first error", async (_name, fail, steps, message) => {
    const { handle, log } = fakeHandle("", fail);
    await expect(writeFileHandle(handle, "text")).rejects.toThrow(message);
    expect(log.map((entry) => entry.split(":")[0])).toEqual(steps);
  });

  it("passes a failure to open the stream on unchanged", async () => {
    const failure = domError("NotAllowedError");
    const { handle, log } = fakeHandle("", { create: failure });
    await expect(writeFileHandle(handle, "text")).rejects.toBe(failure);
    expect(log).toEqual([]);
  });

  it("saves as through the save picker, or a download where there is none or it is refused", async () => {
    const { handle, log } = fakeHandle();
    const picker = vi.fn(async () => handle);
    vi.stubGlobal("showSaveFilePicker", picker);
    expect(await saveLocalProjectAs(project)).toEqual({ kind: "browser", handle });
    expect(picker.mock.calls[0]).toEqual([{ suggestedName: "Plan_ A.vellicor", types: [{ description: "Vellicor 项目", accept: { "application/json": [".vellicor", ".json"] } }] }]);
    expect(log).toEqual(["write:" + fileText.length, "close"]);

    vi.stubGlobal("showSaveFilePicker", () => Promise.reject(domError("AbortError")));
    expect(await saveLocalProjectAs(project)).toBeNull();
    vi.stubGlobal("showSaveFilePicker", () => Promise.reject(domError("SecurityError")));
    expect(await saveLocalProjectAs(project)).toEqual({ kind: "read-only", name: "Plan_ A.vellicor" });
    vi.stubGlobal("showSaveFilePicker", undefined);
    expect(await saveLocalProjectAs(project)).toEqual({ kind: "read-only", name: "Plan_ A.vellicor" });
    expect(downloads.map(({ name, blob }) => [name, blob.type])).toEqual([
      ["Plan_ A.vellicor", "application/json;charset=utf-8"],
      ["Plan_ A.vellicor", "application/json;charset=utf-8"],
    ]);
    expect(await downloads[0].blob.text()).toBe(fileText);
    const failure = new TypeError("bad options");
    vi.stubGlobal("showSaveFilePicker", () => Promise.reject(failure));
    await expect(saveLocalProjectAs(project)).rejects.toBe(failure);
    expect(operations().map(([, outcome]) => outcome)).toEqual(["success", "cancelled", "download_started", "download_started", "failure"]);
    expect(host.calls).toEqual([]);
  });

  it("downloads an exported PNG and answers true", async () => {
    const png = new Blob([new Uint8Array([0x89, 0x50])], { type: "image/png" });
    expect(await saveCanvasPng(png, "")).toBe(true);
    expect(downloads).toEqual([{ blob: png, name: "Vellicor.png" }]);
    expect(host.calls).toEqual([]);
  });
});
