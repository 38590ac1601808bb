// The editor driven from outside through its automation folder: the exact
// replies, a session that the window shows, atomic batches, undo steps, file
// plans, refusals while busy, and an orderly end on SIGTERM.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { AutomationDriver, waitForAutomationReady } from "../lib/automation-driver.mjs";
import { chooseLanguage, Editor, sandbox, screenshot, sleep, waitFor, windowGeometry, xdotool } from "./lib.mjs";

const startStatus =
  '{"changed":false,"ok":true,"results":[{"op":"project.status","value":{"clipboard":null,"history":{"canRedo":false,"canUndo":false},"location":null,"name":"","selection":{"edges":[],"nodes":[]},"view":{"focus":false,"help":false,"inspectorVisible":true,"library":{"folded":[],"query":""},"panel":null,"tool":"pointer","wireArrow":"forward"}}}],"version":1}';

const port = (id, name, type = "int") => ({ id, name, type });
const task = (id, title, x, y, data = {}) => ({
  id,
  type: "task",
  position: { x, y },
  data: { title, glyph: "box", color: "#6edec4", collapsed: false, inputs: [], outputs: [], ...data },
});

/** Two nodes joined by one int wire. */
const sessionDocument = {
  format: "vellicor",
  version: 1,
  name: "E2E",
  nodes: [task("a", "Alpha", 120, 160, { outputs: [port("o", "out")] }), task("b", "Beta", 520, 200, { inputs: [port("i", "in")] })],
  edges: [{ id: "w", source: "a", sourceHandle: "o", target: "b", targetHandle: "i" }],
  templates: [],
};

async function startEditor(name) {
  const box = sandbox(name);
  const editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
  const ready = await waitForAutomationReady(box.automation);
  assert.deepEqual(ready, { pid: editor.pid, version: 1 });
  return { box, editor, driver: new AutomationDriver(box.automation), window: await editor.window() };
}

/** A screenshot of the whole screen, which also holds the page's dialogs as the window shows them. */
async function shot(name) {
  await xdotool("mousemove", "0", "0");
  await sleep(600);
  return screenshot(name);
}

describe("one editor driven through the folder", () => {
  let editor;
  let driver;
  let window;
  let box;
  before(async () => {
    ({ editor, driver, window, box } = await startEditor("automation"));
  });
  after(async () => {
    await editor?.kill();
  });

  test("replies at start are exact, byte for byte", async () => {
    assert.equal((await driver.send({ actions: [{ op: "project.status" }] })).text, startStatus);
    assert.equal(
      (await driver.send({ actions: [{ op: "graph.inspect" }] })).text,
      '{"code":"NO_PROJECT","index":0,"message":"没有打开的项目。请先新建或打开项目。","ok":false,"op":"graph.inspect","version":1}',
    );
    assert.equal(
      (await driver.send({ actions: [{ op: "foo.bar" }] })).text,
      '{"code":"UNKNOWN_OPERATION","index":0,"message":"未知操作 foo.bar","ok":false,"op":"foo.bar","version":1}',
    );
    const { reply } = await driver.send("not json");
    assert.equal(reply.code, "INVALID_BATCH");
    assert.equal(reply.message, "参数格式无效。");
    assert.deepEqual(reply.issues.map((issue) => issue.path), [""]);
    assert.ok(!("index" in reply) && !("op" in reply));
    assert.deepEqual(driver.leftovers(), []);
  });

  test("a session: a new project, a loaded document shown in the window, and its inspection", async () => {
    const created = await driver.actions({ op: "project.new", name: "First" }, { op: "canvas.list" });
    assert.deepEqual(created, {
      ok: true,
      version: 1,
      changed: true,
      results: [
        { op: "project.new", value: { name: "First" } },
        { op: "canvas.list", value: [{ location: { path: [] }, title: "Main canvas", closed: false }] },
      ],
    });
    const loaded = await driver.actions({ op: "project.load", document: sessionDocument }, { op: "graph.inspect" });
    assert.equal(loaded.ok, true, JSON.stringify(loaded));
    assert.equal(loaded.changed, true);
    const inspected = loaded.results[1].value;
    assert.deepEqual(inspected.nodes.map((node) => node.id), ["a", "b"]);
    assert.deepEqual(inspected.edges.map(({ id, color, dashed }) => ({ id, color, dashed })), [{ id: "w", color: inspected.legend[0].color, dashed: false }]);
    assert.deepEqual(inspected.legend.map((entry) => entry.type), ["int"]);
    await shot("automation-session");
    const status = await driver.actions({ op: "project.status" });
    assert.equal(status.results[0].value.name, "E2E");
  });

  test("a failing action applies nothing of its batch", async () => {
    const reply = await driver.actions({ op: "canvas.create", id: "x1" }, { op: "project.rename", name: "Changed" }, { op: "canvas.create", id: "x2", zzz: 1 });
    assert.equal(reply.code, "INVALID_PARAMETERS");
    assert.equal(reply.index, 2);
    assert.equal(reply.op, "canvas.create");
    assert.ok(reply.issues.length > 0);
    const after = await driver.actions({ op: "canvas.list" }, { op: "project.status" });
    assert.deepEqual(after.results[0].value.map((tab) => tab.title), ["Main canvas"]);
    assert.equal(after.results[1].value.name, "E2E");
  });

  test("one batch is one undo step, and undo and redo inside a batch split it", async () => {
    await driver.actions({ op: "canvas.create", id: "u1" }, { op: "project.rename", name: "Step" }, { op: "view.viewport", x: 10, y: 20, zoom: 1.5 });
    const undone = await driver.actions({ op: "history.undo" }, { op: "canvas.list" }, { op: "project.status" });
    assert.deepEqual(undone.results[0].value, { changed: true, canUndo: false, canRedo: true });
    assert.deepEqual(undone.results[1].value.map((tab) => tab.title), ["Main canvas"]);
    assert.equal(undone.results[2].value.name, "E2E");

    await driver.actions({ op: "project.rename", name: "A" }, { op: "history.undo" }, { op: "history.redo" }, { op: "project.rename", name: "B" });
    const first = await driver.actions({ op: "history.undo" }, { op: "project.status" });
    assert.equal(first.results[1].value.name, "A");
    const second = await driver.actions({ op: "history.undo" }, { op: "project.status" });
    assert.equal(second.results[1].value.name, "E2E");
    assert.deepEqual(second.results[0].value, { changed: true, canUndo: false, canRedo: true });
  });

  test("file plans: open a file with a document, save it back, and refuse a relative path", async () => {
    const path = join(box.dir, "plan.vellicor");
    writeFileSync(path, "{}");
    const refused = await driver.file({ op: "open", path: "plan.vellicor", document: sessionDocument });
    assert.deepEqual(refused, { ok: false, version: 1, code: "FILE_ERROR", message: "The project path must be absolute." });

    const opened = await driver.file({ op: "open", path, document: { ...sessionDocument, name: "Planned" } });
    assert.deepEqual(opened, { ok: true, version: 1, changed: true, results: [{ op: "project.load", value: { name: "Planned" } }] });
    const saved = await driver.file({ op: "save" });
    assert.deepEqual(saved, { ok: true, version: 1, changed: false, results: [{ op: "project.save", value: { name: "Planned" } }] });
    const text = readFileSync(path, "utf8");
    assert.equal(text, JSON.stringify(JSON.parse(text), null, 2), "two-space indented");
    assert.ok(!text.endsWith("\n"), "no final newline");
    assert.equal(JSON.parse(text).name, "Planned");
    assert.deepEqual(JSON.parse(text).nodes.map((node) => node.id), ["a", "b"]);

    // A viewport set by a batch is the one the canvas shows, so a save keeps it.
    await driver.actions({ op: "view.viewport", x: 11, y: 22, zoom: 1.5 });
    assert.equal((await driver.file({ op: "save" })).ok, true);
    assert.deepEqual(JSON.parse(readFileSync(path, "utf8")).viewport, { x: 11, y: 22, zoom: 1.5 });

    // A save target that is not an existing file is never created by a save.
    const missing = join(box.dir, "missing.vellicor");
    assert.equal((await driver.file({ op: "open", path: missing, document: sessionDocument })).ok, true);
    const nowhere = await driver.file({ op: "save" });
    assert.equal(nowhere.code, "FILE_ERROR", JSON.stringify(nowhere));
    assert.equal(existsSync(missing), false);

    await driver.actions({ op: "project.new" });
    assert.deepEqual(await driver.file({ op: "save" }), {
      ok: false,
      version: 1,
      code: "FILE_ERROR",
      message: "Use Save as to choose where to save this project.",
    });
    assert.equal(JSON.parse(readFileSync(path, "utf8")).name, "Planned", "the file was not touched");
  });

  test("presets that differ from the library: the open plan and project.load ask first, and keep the open project", async () => {
    const preset = { id: "source", title: "My Source", kind: "io", glyph: "source", color: "#7faaf5", opacity: 1, inputs: [], outputs: [port("rows", "Rows", "list")] };
    const instance = task("src", "My Source", 120, 400, { templateId: "source", glyph: "source", color: "#7faaf5", outputs: [port("rows", "Rows", "list")] });
    const document = { ...sessionDocument, name: "Presets", nodes: [...sessionDocument.nodes, instance], templates: [preset] };
    const path = join(box.dir, "presets.vellicor");
    writeFileSync(path, "{}");
    const before = (await driver.actions({ op: "project.status" })).results[0].value.name;
    assert.deepEqual(await driver.file({ op: "open", path, document }), {
      ok: false,
      version: 1,
      code: "TEMPLATE_CONFLICT",
      message: "Preset definitions differ: My Source",
    });
    const loaded = await driver.actions({ op: "project.load", document });
    assert.deepEqual(loaded, { ok: false, version: 1, index: 0, op: "project.load", code: "TEMPLATE_CONFLICT", message: "预定义节点定义不同：My Source" });
    assert.equal((await driver.actions({ op: "project.status" })).results[0].value.name, before);

    const local = await driver.file({ op: "open", path, document, templateConflicts: "local" });
    assert.equal(local.ok, true, JSON.stringify(local));
    const inspected = await driver.actions({ op: "graph.inspect", nodeId: "src" });
    assert.deepEqual(inspected.results[0].value.nodes[0].data.outputs.map((output) => output.name), ["Records", "Metadata"]);
  });

  test("save-templates with a project answers the number saved, or the library's own failure", async () => {
    await driver.actions({ op: "project.new" });
    const saved = await driver.file({ op: "save-templates", ids: ["source"] });
    if (saved.ok) assert.deepEqual(saved.results, [{ op: "library.persist", value: { saved: saved.results[0].value.saved } }]);
    else assert.equal(saved.code, "FILE_ERROR");
    assert.notEqual(saved.message, "Create or open a project first.");
    assert.equal((await driver.actions({ op: "project.status" })).ok, true, "the busy flag was cleared");
  });

  test("view.set switches full screen and back", async () => {
    const on = await driver.actions({ op: "view.set", focus: true });
    assert.equal(on.results[0].value.focus, true);
    await waitFor(async () => (await windowGeometry(window)).width > 1440, { what: "the window to fill the screen" });
    assert.equal((await driver.actions({ op: "project.status" })).results[0].value.view.focus, true);
    await driver.actions({ op: "view.set", focus: false });
    await waitFor(async () => (await windowGeometry(window)).width === 1440, { what: "the window to return to its size" });
  });

  test("busy: the help dialog lets batches run, the storage choice refuses them", async () => {
    const help = await driver.actions({ op: "view.set", help: true });
    assert.equal(help.results[0].value.help, true);
    const during = await driver.actions({ op: "project.status" });
    assert.equal(during.results[0].value.view.help, true);
    await driver.actions({ op: "view.set", help: false });

    await xdotool("windowactivate", "--sync", window).catch(() => {});
    await xdotool("windowfocus", "--sync", window);
    await xdotool("key", "--clearmodifiers", "ctrl+o");
    // The storage choice opens: a probe is refused from then on.
    let probe;
    for (let tries = 0; tries < 40; tries += 1) {
      probe = await driver.actions({ op: "project.status" });
      if (!probe.ok) break;
      await sleep(100);
    }
    assert.equal(probe.code, "APP_BUSY", "the storage choice made the editor busy");
    const { text } = await driver.send({ actions: [{ op: "project.rename", name: "Busy" }] });
    assert.equal(text, '{"code":"APP_BUSY","message":"请等待当前文件操作或拖动结束，并关闭云端面板。","ok":false,"version":1}');
    await shot("automation-busy-storage-choice");
    await xdotool("key", "--clearmodifiers", "Escape");
    for (let tries = 0; tries < 40 && !(await driver.actions({ op: "project.status" })).ok; tries += 1) await sleep(100);
    const status = await driver.actions({ op: "project.status" });
    assert.notEqual(status.results[0].value.name, "Busy");
  });
  test("after the session the folder holds no request, claimed request or temporary file", () => {
    assert.deepEqual(driver.leftovers(), []);
    assert.deepEqual(readdirSync(box.automation).sort(), ["ready.json"]);
  });
});

test("file plans answer in the interface language; a project made by a batch is an unsaved local draft", async () => {
  const { editor, driver, window } = await startEditor("automation-empty");
  try {
    assert.deepEqual(await driver.file({ op: "save-templates", ids: ["source"] }), {
      ok: false,
      version: 1,
      code: "FILE_ERROR",
      message: "Create or open a project first.",
    });
    await chooseLanguage(window, "Down");
    assert.equal((await driver.file({ op: "save-templates", ids: ["source"] })).message, "没有打开的项目。请先新建或打开项目。");
    const fresh = await driver.actions({ op: "project.new", name: "Fresh" }, { op: "project.status" });
    assert.equal(fresh.changed, true);
    assert.deepEqual(fresh.results[1].value.location, { path: [] });
    assert.deepEqual(fresh.results[1].value.history, { canUndo: false, canRedo: false });
    assert.deepEqual(await driver.file({ op: "save" }), { ok: false, version: 1, code: "FILE_ERROR", message: "当前项目没有保存位置，请使用另存为。" });
    await shot("automation-new-project-zh");
  } finally {
    await editor.kill();
  }
});

test("SIGTERM ends the editor in order: the ready marker goes, responses stay", async () => {
  const { box, editor, driver } = await startEditor("automation-term");
  const id = "00000000-0000-4000-8000-000000000001";
  writeFileSync(join(box.automation, `${id}.request.json.part`), JSON.stringify({ actions: [{ op: "project.status" }] }));
  const { renameSync } = await import("node:fs");
  renameSync(join(box.automation, `${id}.request.json.part`), join(box.automation, `${id}.request.json`));
  const response = join(box.automation, `${id}.response.json`);
  for (let tries = 0; !existsSync(response) && tries < 200; tries += 1) await sleep(50);
  assert.ok(existsSync(response));
  const ended = await editor.kill("SIGTERM");
  assert.deepEqual(ended, { code: 0, signal: null }, "the editor ended by itself");
  assert.equal(existsSync(join(box.automation, "ready.json")), false);
  assert.equal(readFileSync(response, "utf8"), startStatus);
  assert.deepEqual(driver.leftovers(), []);
});
