import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as language from "../../shell/i18n/language";
import * as issues from "../issues";
import * as quickParse from "../quickParse";
import * as read from "../read";
import * as sampleProject from "../sampleProject";
import * as templates from "../templates";
import * as write from "../write";
import { FakeStorage, projectWithDuplicateInput, smallProject } from "./fixtures/fakes";

const host = vi.hoisted(() => ({ desktop: false }));
vi.mock("../../host/bridge", () => ({
  get isDesktop() {
    return host.desktop;
  },
  invokeCommand: () => Promise.reject("no host in this test"),
}));

const draftKey = "vellicor.workspace.v1";
const unreadableKey = "vellicor.workspace.v1.unreadable";
let storage: FakeStorage;

// A fresh page reloads only the draft modules, which keep what the page has
// done with the draft; the document model they use, whose built-in nodes are
// parsed when it loads, is loaded once for the whole file.
const documentModel: ReadonlyArray<[string, object]> = [
  ["../../shell/i18n/language", language],
  ["../issues", issues],
  ["../quickParse", quickParse],
  ["../read", read],
  ["../sampleProject", sampleProject],
  ["../templates", templates],
  ["../write", write],
];
for (const [path, loaded] of documentModel) vi.doMock(path, () => loaded);

/** The draft modules as a freshly loaded page has them. */
async function page() {
  vi.resetModules();
  const drafts = await import("./drafts");
  const problems = await import("./draftProblems");
  return { ...drafts, ...problems, parseProjectText: read.parseProjectText, serializeProject: write.serializeProject };
}


beforeEach(() => {
  storage = new FakeStorage();
  vi.stubGlobal("localStorage", storage);
  host.desktop = false;
});
afterEach(() => vi.unstubAllGlobals());

describe("reading the draft", () => {
  it.each([
    ["a dirty draft", { dirty: true, contents: JSON.stringify(smallProject()) }, true, 0],
    ["a clean draft", { dirty: false, contents: JSON.stringify(smallProject()) }, false, 0],
    ["dirty stored as text", { dirty: "true", contents: JSON.stringify(smallProject()) }, false, 0],
    ["no dirty flag", { contents: JSON.stringify(smallProject()) }, false, 0],
    ["two wires into one input", { dirty: false, contents: JSON.stringify(projectWithDuplicateInput()) }, true, 1],
  ])("reads %s", async (_name, draft, dirty, removed) => {
    storage.setItem(draftKey, JSON.stringify(draft));
    const { readWorkspaceDraft } = await page();
    const read = readWorkspaceDraft();
    expect(read?.dirty).toBe(dirty);
    expect(read?.removedInputEdges).toBe(removed);
    if (removed) expect(read?.project.edges.map((edge) => edge.id)).toEqual(["w2"]);
    else expect(read?.project.name).toBe("Demo");
  });

  it("gives nothing for a missing or empty entry or without storage, and reports nothing", async () => {
    const { readWorkspaceDraft, subscribeDraftProblems } = await page();
    const problems: unknown[] = [];
    subscribeDraftProblems((problem) => problems.push(problem));
    expect(readWorkspaceDraft()).toBeNull();
    storage.setItem(draftKey, "");
    expect(readWorkspaceDraft()).toBeNull();
    storage.failing = true;
    expect(readWorkspaceDraft()).toBeNull();
    expect(problems).toEqual([]);
  });

  it.each([
    ["not JSON", "{dirty:true", "本地草稿的格式无效。"],
    ["contents not a text", JSON.stringify({ dirty: true, contents: smallProject() }), "本地草稿的格式无效。"],
    ["JSON null", "null", "本地草稿的格式无效。"],
    ["an invalid project", JSON.stringify({ dirty: true, contents: "[1]" }), "文件不是 Vellicor 项目。"],
    ["a newer project version", JSON.stringify({ dirty: true, contents: JSON.stringify({ ...smallProject(), version: 2 }) }), "不支持的项目文件版本（文件 / 支持）：2 / 1"],
  ])("keeps a draft that is %s and reports why it could not be read", async (_name, raw, reason) => {
    storage.setItem(draftKey, raw);
    const { readWorkspaceDraft, subscribeDraftProblems } = await page();
    expect(readWorkspaceDraft()).toBeNull();
    expect(storage.items.get(unreadableKey)).toBe(raw);
    expect(storage.items.get(draftKey)).toBe(raw);
    const problems: unknown[] = [];
    subscribeDraftProblems((problem) => problems.push(problem));
    expect(problems).toEqual([{ kind: "unreadable", message: "无法读取本地草稿，其原始内容已另行保留。 " + reason }]);
    // Read again (the file menu does so each time it opens): kept and told once.
    expect(readWorkspaceDraft()).toBeNull();
    expect(problems).toHaveLength(1);
    expect(storage.writes).toBe(2);
  });

  it("moves an unreadable draft when there is no room for a copy, and says so when even that fails", async () => {
    const raw = "x".repeat(600);
    storage.setItem(draftKey, raw);
    storage.quota = 1000;
    let drafts = await page();
    const problems: Array<{ message: string }> = [];
    drafts.subscribeDraftProblems((problem) => problems.push(problem));
    drafts.readWorkspaceDraft();
    expect(storage.items.get(unreadableKey)).toBe(raw);
    expect(storage.items.has(draftKey)).toBe(false);
    expect(problems[0].message).toMatch(/^无法读取本地草稿，其原始内容已另行保留。/);

    storage.items.clear();
    storage.setItem(draftKey, raw);
    storage.quota = 625; // room for the draft under its own key, not under the longer one
    drafts = await page();
    drafts.subscribeDraftProblems((problem) => problems.push(problem));
    drafts.readWorkspaceDraft();
    expect(storage.items.get(draftKey)).toBe(raw);
    expect(storage.items.has(unreadableKey)).toBe(false);
    expect(problems[1].message).toBe("无法读取本地草稿。 本地草稿的格式无效。");
  });

  it("keeps the newest unreadable draft", async () => {
    storage.setItem(unreadableKey, "older");
    storage.setItem(draftKey, "newer");
    const { readWorkspaceDraft } = await page();
    readWorkspaceDraft();
    expect(storage.items.get(unreadableKey)).toBe("newer");
  });
});

describe("writing the draft", () => {
  it("stores {dirty, contents} with the compact project text, which reads back", async () => {
    const { writeWorkspaceDraft, readWorkspaceDraft, parseProjectText, serializeProject } = await page();
    const project = parseProjectText(JSON.stringify(smallProject()));
    writeWorkspaceDraft(project, true);
    const text = storage.items.get(draftKey)!;
    expect(Object.keys(JSON.parse(text))).toEqual(["dirty", "contents"]);
    expect(JSON.parse(text)).toEqual({ dirty: true, contents: serializeProject(project) });
    expect(JSON.parse(text).contents).not.toMatch(/\n/);
    expect(readWorkspaceDraft()).toEqual({ project: parseProjectText(serializeProject(project)), dirty: true, removedInputEdges: 0 });
  });

  it("skips the write while neither the project object nor the dirty flag changed", async () => {
    const { writeWorkspaceDraft, parseProjectText } = await page();
    const project = parseProjectText(JSON.stringify(smallProject()));
    writeWorkspaceDraft(project, true);
    writeWorkspaceDraft(project, true);
    expect(storage.writes).toBe(1);
    writeWorkspaceDraft(project, false);
    expect(storage.writes).toBe(2);
    expect(JSON.parse(storage.items.get(draftKey)!).dirty).toBe(false);
    writeWorkspaceDraft({ ...project, name: "Renamed" }, false);
    expect(storage.writes).toBe(3);
    // A new project object with the same text (a new selection) stores nothing.
    const selected = { ...project, name: "Renamed", nodes: project.nodes.map((node) => ({ ...node, selected: true })) };
    writeWorkspaceDraft(selected, false);
    expect(storage.writes).toBe(3);
    // A failed write is not tried again for the same project and flag.
    storage.quota = 10;
    writeWorkspaceDraft(project, true);
    storage.quota = Infinity;
    writeWorkspaceDraft(project, true);
    expect(storage.items.has(draftKey)).toBe(false);
  });

  it("stores an unchanged draft again once another window has stored its own, and leaves an equal stored draft alone", async () => {
    const { writeWorkspaceDraft, parseProjectText, serializeProject } = await page();
    const project = parseProjectText(JSON.stringify(smallProject()));
    const ours = JSON.stringify({ dirty: true, contents: serializeProject(project) });
    writeWorkspaceDraft(project, true);
    expect(storage.writes).toBe(1);
    // Another window of the same page stores its draft; a new selection here leaves our text as it was.
    const other = JSON.stringify({ dirty: false, contents: serializeProject({ ...project, name: "Other window" }) });
    storage.items.set(draftKey, other);
    const selected = { ...project, nodes: project.nodes.map((node) => ({ ...node, selected: true })) };
    writeWorkspaceDraft(selected, true);
    expect(storage.items.get(draftKey)).toBe(ours);
    expect(storage.writes).toBe(2);
    // The other window stores exactly our text (a copy, not the same string): nothing to store.
    storage.items.set(draftKey, ours.slice(0, 1) + ours.slice(1));
    writeWorkspaceDraft({ ...selected }, true);
    expect(storage.writes).toBe(2);
    // A draft equal to ours, left by an earlier run, is not stored again by the next page.
    const next = await page();
    next.writeWorkspaceDraft(next.parseProjectText(JSON.stringify(smallProject())), true);
    expect(storage.writes).toBe(2);
    expect(storage.items.get(draftKey)).toBe(ours);
  });

  it("removes the older draft when a write fails, never throws, and reports once per page", async () => {
    const { writeWorkspaceDraft, parseProjectText, subscribeDraftProblems } = await page();
    const problems: unknown[] = [];
    subscribeDraftProblems((problem) => problems.push(problem));
    const project = parseProjectText(JSON.stringify(smallProject()));
    writeWorkspaceDraft(project, true);
    const before = storage.items.get(draftKey)!;
    storage.quota = before.length + draftKey.length + 10;
    const bigger = { ...project, name: "n".repeat(100) };
    expect(() => writeWorkspaceDraft(bigger, true)).not.toThrow();
    expect(storage.items.has(draftKey)).toBe(false);
    expect(problems).toEqual([{ kind: "write-failed", message: "无法在浏览器存储中保留未保存的草稿，较早的草稿已删除。" }]);
    // A later write that fits is stored again; a later failure is not reported again.
    writeWorkspaceDraft(project, true);
    expect(storage.items.get(draftKey)).toBe(before);
    writeWorkspaceDraft(bigger, false);
    expect(storage.items.has(draftKey)).toBe(false);
    // A draft at least as long as one the store refused is not offered again while the store holds none;
    // a shorter one is, and once stored, longer ones are offered again.
    const offers = storage.offers;
    writeWorkspaceDraft({ ...bigger, name: "m".repeat(120) }, false);
    expect(storage.offers).toBe(offers);
    expect(storage.items.has(draftKey)).toBe(false);
    storage.quota = Infinity;
    writeWorkspaceDraft({ ...bigger, name: "m".repeat(130) }, false);
    expect(storage.offers).toBe(offers);
    writeWorkspaceDraft({ ...project, name: "short" }, false);
    expect(storage.offers).toBe(offers + 1);
    writeWorkspaceDraft({ ...bigger, name: "m".repeat(130) }, true);
    expect(storage.items.get(draftKey)).toContain("m".repeat(130));
    storage.quota = before.length + draftKey.length + 10;
    // A project that cannot be serialised counts as a failed write too.
    writeWorkspaceDraft(project, false);
    writeWorkspaceDraft({ ...project, nodes: [{ id: "bad" }] } as never, true);
    expect(storage.items.has(draftKey)).toBe(false);
    // Storage that refuses every call.
    storage.failing = true;
    expect(() => writeWorkspaceDraft(project, true)).not.toThrow();
    expect(problems).toHaveLength(1);
  });

  it("sets an unreadable draft of an earlier run aside before the first write overwrites it", async () => {
    storage.setItem(draftKey, "{broken");
    host.desktop = true;
    const { writeWorkspaceDraft, parseProjectText, subscribeDraftProblems } = await page();
    const problems: Array<{ kind: string }> = [];
    subscribeDraftProblems((problem) => problems.push(problem));
    writeWorkspaceDraft(parseProjectText(JSON.stringify(smallProject())), true);
    expect(storage.items.get(unreadableKey)).toBe("{broken");
    expect(JSON.parse(storage.items.get(draftKey)!).dirty).toBe(true);
    expect(problems.map((problem) => problem.kind)).toEqual(["unreadable"]);
  });
});

describe("the start document", () => {
  it("starts the desktop with no project open, leaving the draft alone", async () => {
    host.desktop = true;
    storage.setItem(draftKey, "{broken");
    const { initialDocument } = await page();
    const start = initialDocument();
    expect(start).toMatchObject({ dirty: false, source: "未打开项目" });
    expect(start.project).toMatchObject({ name: "", nodes: [], edges: [], canvases: [], templates: [] });
    expect(storage.items.has(unreadableKey)).toBe(false);
  });

  it("starts a browser with the draft, dirty or not, else the sample project", async () => {
    storage.setItem(draftKey, JSON.stringify({ dirty: false, contents: JSON.stringify(projectWithDuplicateInput()) }));
    let start = (await page()).initialDocument();
    expect(start).toMatchObject({ dirty: true, source: "本地草稿", removedInputEdges: 1 });
    expect(start.project.name).toBe("Twice");

    storage.setItem(draftKey, JSON.stringify({ dirty: false, contents: JSON.stringify(smallProject()) }));
    start = (await page()).initialDocument();
    expect(start).toMatchObject({ dirty: false, source: "本地草稿", removedInputEdges: 0 });

    storage.setItem(draftKey, JSON.stringify({ dirty: true, contents: 5 }));
    const drafts = await page();
    start = drafts.initialDocument();
    expect(start).toMatchObject({ dirty: false, source: "示例项目" });
    expect(start.project.name).toBe("数据处理示例");
    const problems: unknown[] = [];
    drafts.subscribeDraftProblems((problem) => problems.push(problem));
    expect(problems).toHaveLength(1);

    storage.items.clear();
    expect((await page()).initialDocument().source).toBe("示例项目");
  });
});
