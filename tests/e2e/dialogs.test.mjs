// The native file dialogs, driven like a person would: the page asks, the GTK
// dialog opens over the window, keys are typed into it.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { confirmDialog, dialogWindow, Editor, isDialogShown, request, sandbox, screenshot, sleep, waitFor, waitForReady, xdotool } from "./lib.mjs";

const PROJECT = JSON.stringify(
  { nodes: [], edges: [], format: "vellicor", version: 1, name: "Plan", templates: [], libraryGroups: [], customColors: [], canvases: [] },
  null,
  2,
);

/**
 * Gives the dialog the keyboard and sends it the keys. On a busy machine the
 * window found first may be gone by the time a key is sent (X answers
 * BadWindow): the dialog is then looked up again by its title.
 */
async function typeInto(title, ...keys) {
  let window = await dialogWindow(title);
  const send = async (args) => {
    for (let attempt = 1; ; attempt++) {
      try {
        await xdotool(...args(window));
        return;
      } catch (error) {
        if (attempt === 3 || !/BadWindow/.test(error.message)) throw error;
        await sleep(200);
        window = await dialogWindow(title);
      }
    }
  };
  await xdotool("windowactivate", "--sync", window).catch(() => {});
  await send((id) => ["windowfocus", "--sync", id]);
  for (const key of keys) {
    if (key.type) await send((id) => ["type", "--delay", "5", "--window", id, key.type]);
    else await send((id) => ["key", "--window", id, key]);
    await sleep(150);
  }
}

/** Presses Return until the dialog closes. */
const confirm = (title) => confirmDialog(title, () => typeInto(title, "Return"));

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
    await typeInto("Save as local project", "ctrl+a", { type: join(box.dir, "plan") });
    await confirm("Save as local project");
    const { reply } = await pending;
    const saved = join(realpathSync(box.dir), "plan.vellicor");
    assert.deepEqual(reply.results, [{ ok: true, value: saved }]);
    assert.equal(readFileSync(saved, "utf8"), PROJECT);
    assert.deepEqual(readdirSync(box.dir).filter((name) => name.startsWith(".tmp")), []);
  });

  test("save as refuses to replace a file that was not picked in the dialog", async () => {
    const existing = join(box.dir, "kept.vellicor");
    writeFileSync(existing, "old bytes");
    const pending = request(box.automation, {
      steps: [{ command: "save_project_as", args: { contents: PROJECT, filename: "x", language: "en" } }],
    });
    await typeInto("Save as local project", "ctrl+a", { type: join(box.dir, "kept") });
    await confirm("Save as local project");
    const { reply } = await pending;
    assert.deepEqual(reply.results, [{ ok: false, error: "同名项目已存在，请在保存对话框中明确选择该文件。" }]);
    assert.equal(readFileSync(existing, "utf8"), "old bytes");
  });

  test("save as with an invalid project shows no dialog", async () => {
    const { reply } = await request(box.automation, {
      steps: [{ command: "save_project_as", args: { contents: "{", filename: "x", language: "en" } }],
    });
    assert.deepEqual(reply.results, [{ ok: false, error: "项目文件不是有效的 JSON。" }]);
  });

  test("open: Chinese texts for zh-CN, cancelling answers null; a chosen file opens", async () => {
    const pending = request(box.automation, { steps: [{ command: "open_project", args: { language: "zh-CN" } }] });
    await dialogWindow("打开项目");
    await sleep(300);
    await screenshot("dialog-open-zh");
    await typeInto("打开项目", "Escape");
    assert.deepEqual((await pending).reply.results, [{ ok: true, value: null }]);

    const path = join(box.dir, "chosen.json");
    writeFileSync(path, PROJECT);
    const opening = request(box.automation, { steps: [{ command: "open_project", args: { language: "zh-cn" } }] });
    await typeInto("Open project", "ctrl+l", { type: path });
    await confirm("Open project");
    const { reply } = await opening;
    assert.deepEqual(reply.results, [{ ok: true, value: { contents: PROJECT, path: realpathSync(path) } }]);
    assert.equal(existsSync(path), true);
  });
});
