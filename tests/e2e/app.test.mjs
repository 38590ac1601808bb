// The editor's first screen in the real executable, used as a person would:
// it starts with no project in English, tells the automation folder that it
// is up, opens no menu of the web view on a right click, and switches to
// Chinese from the header's language select, which it keeps across a restart.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";

import { drawnWindow } from "./editor-window.mjs";
import { ARTIFACTS, chooseLanguage, Editor, sandbox, sleep, storedValues, waitForReady, xdotool } from "./lib.mjs";

const run = promisify(execFile);

/** A screenshot of the editor's window alone, with the pointer moved out of the way. */
async function windowShot(window, name) {
  await xdotool("mousemove", "0", "0");
  await sleep(700);
  mkdirSync(ARTIFACTS, { recursive: true });
  const file = join(ARTIFACTS, `${name}.png`);
  await run("import", ["-window", window, file]);
  return file;
}

/** Runs the steps with a started editor, which is killed if a step fails. */
async function withEditor(editor, steps) {
  try {
    return await steps();
  } catch (error) {
    await editor.kill();
    throw error;
  }
}

/** How many pixels of two screenshots differ noticeably. */
async function differingPixels(a, b) {
  try {
    await run("compare", ["-metric", "AE", "-fuzz", "3%", a, b, "null:"]);
    return 0;
  } catch (error) {
    const count = Number.parseFloat(String(error.stderr));
    if (Number.isNaN(count)) throw error;
    return count;
  }
}

async function visibleWindows(editor) {
  return (await xdotool("search", "--onlyvisible", "--pid", String(editor.pid))).split("\n").length;
}

test("first run: no project open, in English; the ready marker is written and a right click opens no menu", async () => {
  const { automation, home } = sandbox();
  const editor = Editor.start({ args: ["--automation", automation], home });
  await withEditor(editor, async () => {
    assert.equal(await waitForReady(automation), `{"pid":${editor.pid},"version":1}`);
    const window = await drawnWindow(editor);
    await windowShot(window, "app-desktop-first-run-en");
    await xdotool("mousemove", "--window", window, "700", "450");
    await xdotool("click", "3");
    await sleep(500);
    assert.equal(await visibleWindows(editor), 1);
    assert.equal((await editor.close()).code, 0);
  });
  const stored = await storedValues(home);
  assert.equal(stored["vellicor.language"], undefined, "nothing chose a language yet");
  assert.equal(stored["vellicor.workspace.v1"], undefined, "no draft without a project");
  assert.equal(stored["vellicor.wire-arrow"], "forward");
});

test("the language select switches to Chinese at once, and the choice survives a restart", async () => {
  const { automation, home } = sandbox();
  const first = Editor.start({ args: ["--automation", automation], home });
  const shots = await withEditor(first, async () => {
    await waitForReady(automation);
    const window = await drawnWindow(first);
    const english = await windowShot(window, "app-desktop-language-before");
    await chooseLanguage(window, "Down");
    const chinese = await windowShot(window, "app-desktop-first-run-zh");
    assert.ok((await differingPixels(english, chinese)) > 500, "the texts changed");
    assert.equal((await first.close()).code, 0);
    return { english, chinese };
  });
  assert.equal((await storedValues(home))["vellicor.language"], "zh-CN");

  const second = Editor.start({ args: ["--automation", automation], home });
  await withEditor(second, async () => {
    await waitForReady(automation);
    const window = await drawnWindow(second);
    const again = await windowShot(window, "app-desktop-restart-zh");
    assert.ok((await differingPixels(shots.chinese, again)) < 200, "the restarted editor shows the same Chinese screen");
    // And back to English.
    await chooseLanguage(window, "Up");
    const back = await windowShot(window, "app-desktop-back-to-en");
    assert.ok((await differingPixels(shots.english, back)) < 200, "the English screen returns");
    assert.equal((await second.close()).code, 0);
  });
  assert.equal((await storedValues(home))["vellicor.language"], "en");
});
