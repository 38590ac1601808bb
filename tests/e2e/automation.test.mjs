// The editor driven from outside through its automation folder: the exact
// replies, a session that the window shows, atomic batches, undo steps, file
// plans, presets saved to the node library folder, refusals while busy (a
// page dialog, a node dragged with the mouse, the GTK open dialog), and an
// orderly end on SIGTERM.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { AutomationDriver, waitForAutomationReady } from "../lib/automation-driver.mjs";
import { Desktop, WINDOW } from "./desktop.mjs";
import { changedPixels, unevenPixels } from "./window-image.mjs";
import { chooseLanguage, Editor, readLibrary, sandbox, screenshot, sleep, waitFor, windowGeometry, xdotool } from "./lib.mjs";
import { dialogKeys, dialogWindow, isDialogShown } from "./native-dialog.mjs";
import { closeNotices, grown, memoryLibrary, ScreenReference } from "./screen-reference.mjs";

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
    // A file that is not JSON reaches the page as no value at all.
    assert.deepEqual(reply.issues, [{ path: "", message: "Invalid input: expected object, received null" }]);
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

  test("a save of more than a mebibyte of Chinese and emoji text writes the page's text byte for byte", async () => {
    const path = join(box.dir, "big.vellicor");
    writeFileSync(path, "{}");
    const name = '计划 😀 "引号" \\ end';
    const nodes = Array.from({ length: 3000 }, (_, i) => task(`n${i}`, `节点 ${i} 😀 ü`, (i % 60) * 240, Math.floor(i / 60) * 160));
    assert.equal((await driver.file({ op: "open", path, document: { ...sessionDocument, name, nodes, edges: [] } })).ok, true);
    assert.equal((await driver.file({ op: "save" })).ok, true);
    const bytes = readFileSync(path);
    assert.ok(bytes.length > 1 << 20, `${bytes.length} bytes: the body is announced before it is sent`);
    const text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    // Nothing cut, shifted or added: the file is exactly the pretty text of what it holds.
    assert.equal(text, JSON.stringify(JSON.parse(text), null, 2));
    const saved = JSON.parse(text);
    assert.equal(saved.name, name);
    assert.deepEqual(
      saved.nodes.map((node) => node.data.title),
      nodes.map((node) => node.data.title),
    );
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

  test("save-templates with a project refuses a built-in id as no preset of the project", async () => {
    await driver.actions({ op: "project.new" });
    assert.deepEqual(await driver.file({ op: "save-templates", ids: ["source"] }), {
      ok: false,
      version: 1,
      code: "FILE_ERROR",
      message: "The node is no longer in this library. Refresh and try again.",
    });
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

const busyReply = '{"code":"APP_BUSY","message":"请等待当前文件操作或拖动结束，并关闭云端面板。","ok":false,"version":1}';
const savedReply = (saved) => `{"changed":false,"ok":true,"results":[{"op":"library.persist","value":{"saved":${saved}}}],"version":1}`;

const ok = (reply) => {
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply;
};

/** A preset as its node file holds it: marked as a node document, without the project's library group. */
const asNodeFile = ({ groupId: _group, ...definition }) => ({ format: "vellicor-node", version: 1, ...definition });

describe("the window of an editor driven through the folder", () => {
  let reference;
  let desktop;
  let driver;
  let box;
  let library;
  /** The node files the reference page wrote when its panel saved the presets "Alpha" and "Beta", by title. */
  const written = {};

  before(async () => {
    // The reference page makes the two presets in its panel and saves both at
    // once, keeping how the panel and the notice look before and after.
    reference = await ScreenReference.open(WINDOW);
    const { page } = reference;
    await page.evaluate(memoryLibrary);
    const panel = grown(await page.locator(".sidebar.library").boundingBox(), 0);
    const entry = (title) => page.locator(".library").getByRole("button", { name: `Node template: ${title}`, exact: true });
    const keepPanel = async (label) => {
      await page.evaluate(() => document.activeElement?.blur());
      await reference.keep("panel", label, panel);
    };
    await keepPanel("no presets");
    for (const title of ["Alpha", "Beta"]) {
      await page.getByRole("button", { name: "New node", exact: true }).click();
      await page.keyboard.type(title);
      await page.keyboard.press("Enter");
      await entry(title).waitFor();
    }
    await keepPanel("two unsaved");
    await entry("Alpha").click();
    await entry("Beta").click({ modifiers: ["Control"] });
    await entry("Beta").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Save" }).click();
    const toast = page.locator(".toast", { hasText: "Saved 2 presets to the node library" });
    await toast.waitFor();
    await reference.keep("notice", "saved 2", grown(await toast.boundingBox(), 3));
    await closeNotices(page);
    await reference.keep("notice", "none");
    // Control and a click take each entry out of the selection again.
    for (const title of ["Alpha", "Beta"]) await entry(title).click({ modifiers: ["Control"] });
    await page.locator('.library [aria-pressed="true"]').waitFor({ state: "detached" });
    await keepPanel("two saved");
    for (const request of await page.evaluate(() => window.__libraryWrites)) {
      if (request.action === "write") written[JSON.parse(request.contents).title] = request;
    }
    assert.deepEqual(Object.keys(written).sort(), ["Alpha", "Beta"]);

    box = sandbox("automation-window");
    library = join(box.home, ".vellicor", "node-library");
    desktop = await Desktop.start(box, { reference, prefix: "automation-window" });
    driver = new AutomationDriver(box.automation);
  });
  after(async () => {
    await desktop?.editor.kill();
    await reference?.close();
  });

  const presetId = (title) => JSON.parse(written[title].contents).id;

  test("save-templates writes the presets' node files into the library folder, and the panel shows them saved", async () => {
    // The presets take the ids the reference page gave its own, so both panels list them alike.
    ok(await driver.actions({ op: "project.new", name: "Presets" }));
    await desktop.shows("panel", "no presets");
    const created = ok(
      await driver.actions({ op: "library.create", id: presetId("Alpha"), title: "Alpha" }, { op: "library.create", id: presetId("Beta"), title: "Beta" }),
    );
    await desktop.shows("panel", "two unsaved");
    assert.deepEqual(readLibrary(library), {});

    const { text } = await driver.send({ file: { op: "save-templates", ids: [presetId("Alpha"), presetId("Beta")] } });
    assert.equal(text, savedReply(2));
    const files = readLibrary(library);
    assert.deepEqual(files, { [written.Alpha.path]: written.Alpha.contents, [written.Beta.path]: written.Beta.contents });
    for (const { value: template } of created.results) assert.deepEqual(JSON.parse(files[`${template.id}.json`]), asNodeFile(template));
    await desktop.showsAll({ panel: "two saved", notice: "saved 2" });
    await desktop.shoot("01-presets-saved");

    // Saved again as they are: nothing to write.
    assert.equal((await driver.send({ file: { op: "save-templates", ids: [presetId("Beta"), presetId("Alpha")] } })).text, savedReply(0));
    assert.deepEqual(readLibrary(library), files);
  });

  test("save-templates refuses ids that are no file names, an unknown preset and a taken file name, and writes nothing", async () => {
    const before = readLibrary(library);
    for (const ids of [[], ["../alpha"], ["a b"], "alpha"]) {
      const reply = await driver.file({ op: "save-templates", ids });
      assert.equal(reply.code, "INVALID_BATCH", JSON.stringify(ids));
      assert.equal(reply.message, "参数格式无效。");
    }

    // A file the library cannot read holds the name that the preset "gamma" would take.
    writeFileSync(join(library, "gamma.json"), "not a node\n");
    ok(await driver.actions({ op: "library.create", id: "delta", title: "Delta" }, { op: "library.create", id: "gamma", title: "Gamma" }));
    const gone = "The node is no longer in this library. Refresh and try again.";
    const refusals = [
      { ids: ["delta", "gamma"], message: "Node file already exists: gamma.json" },
      { ids: ["delta", "source"], message: gone },
      { ids: ["missing"], message: gone },
    ];
    for (const { ids, message } of refusals) {
      assert.deepEqual(await driver.file({ op: "save-templates", ids }), { ok: false, version: 1, code: "FILE_ERROR", message }, ids.join());
    }
    // The refusal speaks the interface language, the file name kept as it is.
    await chooseLanguage(desktop.window, "Down");
    try {
      assert.deepEqual(await driver.file({ op: "save-templates", ids: ["gamma"] }), {
        ok: false,
        version: 1,
        code: "FILE_ERROR",
        message: "节点文件已存在 gamma.json",
      });
      await desktop.shoot("02-refused-zh");
    } finally {
      await chooseLanguage(desktop.window, "Up");
    }
    assert.deepEqual(readLibrary(library), { ...before, "gamma.json": "not a node\n" }, "no preset was written and the unreadable file is as it was");
    assert.equal(ok(await driver.actions({ op: "project.status" })).results[0].value.name, "Presets");
  });

  test("a preset moved into a library group is saved into that group's folder under its file name", async () => {
    const beta = presetId("Beta");
    ok(await driver.actions({ op: "library.group", id: "tools", title: "Tools" }, { op: "library.move", id: beta, groupId: "tools" }));
    assert.equal((await driver.send({ file: { op: "save-templates", ids: [beta] } })).text, savedReply(1));
    const files = readLibrary(library);
    assert.deepEqual(Object.keys(files).sort(), [`${presetId("Alpha")}.json`, "gamma.json", `Tools/${beta}.json`].sort());
    const listed = ok(await driver.actions({ op: "library.list" })).results[0].value.templates.find((template) => template.id === beta);
    assert.equal(listed.groupId, "tools");
    assert.deepEqual(JSON.parse(files[`Tools/${beta}.json`]), asNodeFile(listed));
  });

  /** Two changes in one batch, of which nothing must show while the editor refuses it. */
  const lateEdit = { actions: [{ op: "node.create", id: "late", title: "Late" }, { op: "project.rename", name: "Late" }] };

  /** The project's name and node ids. */
  const contents = async () => {
    const reply = ok(await driver.actions({ op: "project.status" }, { op: "graph.inspect" }));
    return { name: reply.results[0].value.name, nodes: reply.results[1].value.nodes.map((node) => node.id).sort() };
  };

  test("a node held in a drag makes a request answer APP_BUSY; once released the same request runs", async () => {
    ok(await driver.actions({ op: "project.load", document: sessionDocument }));
    ok(await driver.actions({ op: "view.viewport", x: 0, y: 0, zoom: 1 }));
    // The node "a" lies at (120, 160) on the canvas, whose pane starts where the reference page's does.
    const pane = grown(reference.places.canvas, 40);
    const press = { x: pane.x + 120 + 40, y: pane.y + 160 + 14 };
    // Inside the node's left end, off its border: its glyph and title leave this strip once the node follows the pointer.
    const strip = { x: pane.x + 128, y: pane.y + 168, width: 50, height: 45 };
    const to = (x, y) => xdotool("mousemove", "--window", desktop.window, String(x), String(y));
    await to(press.x, press.y);
    const before = await waitFor(async () => {
      const picture = await desktop.grab();
      return unevenPixels(picture, strip) > 300 && picture;
    }, { what: "the node on the canvas" });
    await xdotool("mousedown", "1");
    try {
      for (let step = 1; step <= 8; step += 1) {
        await to(press.x + step * 10, press.y + step * 5);
        await sleep(40);
      }
      await waitFor(async () => changedPixels(before, await desktop.grab(), strip) > 300, { what: "the node to follow the pointer" });
      assert.equal((await driver.send(lateEdit)).text, busyReply);
      await screenshot("automation-window-03-node-held");
    } finally {
      await xdotool("mouseup", "1");
    }
    const held = ok(await driver.actions({ op: "graph.inspect", nodeId: "a" })).results[0].value.nodes[0];
    assert.ok(held.position.x > 120 && held.position.y > 160, `the drag moved the node: ${JSON.stringify(held.position)}`);
    assert.deepEqual(await contents(), { name: "E2E", nodes: ["a", "b"] });

    ok(await driver.send(lateEdit).then(({ reply }) => reply));
    assert.deepEqual(await contents(), { name: "Late", nodes: ["a", "b", "late"] });
  });

  test("with the GTK open dialog up a request answers APP_BUSY; once it is cancelled the same request runs", async () => {
    // An opened file is a clean document: File, Open goes to the dialog without asking first.
    const path = join(box.dir, "shown.vellicor");
    writeFileSync(path, "{}");
    ok(await driver.file({ op: "open", path, document: { ...sessionDocument, name: "Shown" } }));
    await xdotool("windowactivate", "--sync", desktop.window).catch(() => {});
    await desktop.openPageDialog("ctrl+o", "the storage choice");
    await desktop.key("Return");
    await dialogWindow("Open project");
    assert.equal((await driver.send(lateEdit)).text, busyReply);
    await sleep(300);
    await screenshot("automation-window-04-open-dialog");
    await dialogKeys("Open project", "Escape");
    await waitFor(async () => !(await isDialogShown("Open project")), { what: "the open dialog to close" });
    assert.deepEqual(await contents(), { name: "Shown", nodes: ["a", "b"] });

    ok(await driver.send(lateEdit).then(({ reply }) => reply));
    assert.deepEqual(await contents(), { name: "Late", nodes: ["a", "b", "late"] });
    assert.equal(readFileSync(path, "utf8"), "{}", "the file given to the open plan was never written");
    assert.deepEqual(driver.leftovers(), []);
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
