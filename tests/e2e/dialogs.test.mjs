// The native file dialogs, driven like a person would: the page asks, the GTK
// dialog opens over the window, keys are typed into it.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { Editor, request, sandbox, screenshot, sleep, waitForReady } from "./lib.mjs";
import { confirmDialog, dialogKeys, dialogWindow } from "./native-dialog.mjs";

const PROJECT = JSON.stringify(
  { nodes: [], edges: [], format: "vellicor", version: 1, name: "Plan", templates: [], libraryGroups: [], customColors: [], canvases: [] },
  null,
  2,
);

describe("native dialogs", () => {
  let box;
  let editor;

  before(async () => {
    box = sandbox("dialogs");
    editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
    await waitForReady(box.automation);
  });

  after(async () => {
    if (editor) await editor.close();
  });

  test("save as: a name without an extension becomes a new .vellicor file", async () => {
    const pending = request(box.automation, {
      steps: [{ command: "save_project_as", args: { contents: PROJECT, filename: "Untitled project.vellicor", language: "en" } }],
    });
    await dialogWindow("Save as local project");
    await sleep(300);
    await screenshot("dialog-save-as");
    await dialogKeys("Save as local project", "ctrl+a", { type: join(box.dir, "plan") });
    await confirmDialog("Save as local project");
    const { reply } = await pending;
    const saved = join(realpathSync(box.dir), "plan.vellicor");
    assert.deepEqual(reply.results, [{ ok: true, value: saved }]);
    assert.equal(readFileSync(saved, "utf8"), PROJECT);
    assert.deepEqual(readdirSync(box.dir).filter((name) => name.startsWith(".tmp")), []);
  });

  test("save as refuses to replace a file that was not picked in the dialog", async () => {
    const existing = join(box.dir, "kept.vellicor");
    writeFileSync(existing, "old bytes");
    // GTK's file chooser completes a typed name that starts only one file's
    // name to that file's whole name (once it has read the folder, which on a
    // busy machine may be before the typing ends): Return then picks that
    // file and is asked whether to replace it. A second file starting with
    // "kept" leaves "kept" as typed.
    writeFileSync(join(box.dir, "kept-2.vellicor"), "other bytes");
    const pending = request(box.automation, {
      steps: [{ command: "save_project_as", args: { contents: PROJECT, filename: "x", language: "en" } }],
    });
    await dialogKeys("Save as local project", "ctrl+a", { type: join(box.dir, "kept") });
    await confirmDialog("Save as local project");
    const { reply } = await pending;
    assert.deepEqual(reply.results, [{ ok: false, error: "同名项目已存在，请在保存对话框中明确选择该文件。" }]);
    assert.equal(readFileSync(existing, "utf8"), "old bytes");
    assert.equal(readFileSync(join(box.dir, "kept-2.vellicor"), "utf8"), "other bytes");
  });

  test("save as with an invalid project shows no dialog", async () => {
    const { reply } = await request(box.automation, {
      steps: [{ command: "save_project_as", args: { contents: "{", filename: "x", language: "en" } }],
    });
    assert.deepEqual(reply.results, [{ ok: false, error: "项目文件不是有效的 JSON。" }]);
  });

  test("save as in two steps: the dialog first, then the text to the place chosen there, once", async () => {
    // The dialog alone, its answer given by `keys`.
    const choose = async (...keys) => {
      const choosing = request(box.automation, {
        steps: [{ command: "save_project_as", args: { filename: "x", language: "en", choose: true } }],
      });
      await dialogKeys("Save as local project", ...keys);
      if (keys[0] !== "Escape") await confirmDialog("Save as local project");
      return (await choosing).reply.results[0];
    };
    const path = join(box.dir, "chosen first.vellicor");
    const chosen = await choose("ctrl+a", { type: path });
    assert.equal(chosen.ok, true, JSON.stringify(chosen));
    assert.match(chosen.value.choice, /^[0-9a-f]{32}$/);
    assert.equal(existsSync(path), false, "nothing is written before the text comes");

    const send = (choice, text) => request(box.automation, { steps: [{ command: "save_project_as", text: JSON.stringify({ choice }) + "\n" + text }] });
    const { reply } = await send(chosen.value.choice, PROJECT);
    assert.deepEqual(reply.results, [{ ok: true, value: join(realpathSync(box.dir), "chosen first.vellicor") }]);
    assert.equal(readFileSync(path, "utf8"), PROJECT);
    const again = await send(chosen.value.choice, "{}");
    assert.deepEqual(again.reply.results, [{ ok: false, error: "另存为的位置已失效，请重新另存为。" }]);
    assert.equal(readFileSync(path, "utf8"), PROJECT);

    // A place chosen, then a second dialog cancelled: null, and the first
    // place is no longer kept for a text.
    const other = join(box.dir, "chosen then dropped.vellicor");
    const dropped = await choose("ctrl+a", { type: other });
    assert.deepEqual(await choose("Escape"), { ok: true, value: null });
    const names = readdirSync(box.dir).sort();
    const refused = await send(dropped.value.choice, PROJECT);
    assert.deepEqual(refused.reply.results, [{ ok: false, error: "另存为的位置已失效，请重新另存为。" }]);
    assert.deepEqual(readdirSync(box.dir).sort(), names);
    assert.equal(existsSync(other), false);
  });

  test("open: Chinese texts for zh-CN, cancelling answers null; a chosen file opens", async () => {
    const pending = request(box.automation, { steps: [{ command: "open_project", args: { language: "zh-CN" } }] });
    await dialogWindow("打开项目");
    await sleep(300);
    await screenshot("dialog-open-zh");
    await dialogKeys("打开项目", "Escape");
    assert.deepEqual((await pending).reply.results, [{ ok: true, value: null }]);

    const path = join(box.dir, "chosen.json");
    writeFileSync(path, PROJECT);
    const opening = request(box.automation, { steps: [{ command: "open_project", args: { language: "zh-cn" } }] });
    await dialogKeys("Open project", "ctrl+l", { type: path });
    await confirmDialog("Open project");
    const { reply } = await opening;
    assert.deepEqual(reply.results, [{ ok: true, value: { contents: PROJECT, path: realpathSync(path) } }]);
    assert.equal(existsSync(path), true);
  });
});
