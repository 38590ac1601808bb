// The PNG export in the real editor, used as a person would: a project is
// opened through the native open dialog, the export is chosen from the file
// menu, its dialog's button pressed, and the native save dialog answered.
// The written file is a PNG of the canvas at the size the margins give, and
// nothing half-written is left beside it.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";

import { PNG_BYTES, pngPixels, pngSize, projectText, showcase, task } from "../browser/media-fixtures.mjs";
import { ARTIFACTS, Editor, sandbox, sleep, waitFor, waitForReady, windowGeometry, xdotool } from "./lib.mjs";
import { confirmDialog, dialogKeys, dialogWindow } from "./native-dialog.mjs";

const run = promisify(execFile);

async function keys(window, ...list) {
  await xdotool("windowactivate", "--sync", window).catch(() => {});
  await xdotool("windowfocus", "--sync", window);
  for (const key of list) {
    if (key.type) await xdotool("type", "--delay", "5", "--window", window, key.type);
    else await xdotool("key", "--window", window, key);
    await sleep(200);
  }
}

async function windowShot(window, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  await run("import", ["-window", window, join(ARTIFACTS, `${name}.png`)]);
}

/** Ctrl+O, the storage choice's local button, then the path typed into the native open dialog. */
async function openProject(window, path, title) {
  await keys(window, "ctrl+o");
  await sleep(500);
  await keys(window, "Return");
  await dialogWindow(title);
  await sleep(300);
  await dialogKeys(title, "ctrl+l", { type: path });
  await confirmDialog(title);
  await sleep(1500);
}

/** The file menu's button, then its third entry from the end: the PNG export. */
async function openExportDialog(window) {
  const { width } = await windowGeometry(window);
  await xdotool("mousemove", "--window", window, String(width - 223), "30");
  await xdotool("click", "1");
  await sleep(500);
  await keys(window, "End", "Up", "Up", "Return");
  await sleep(800);
}

/** Picks the language in the header's select: a click, then the entry below. */
async function chooseChinese(window) {
  const { width } = await windowGeometry(window);
  await xdotool("mousemove", "--window", window, String(width - 155), "30");
  await xdotool("click", "1");
  await sleep(600);
  await keys(window, "Down", "Return");
  await sleep(300);
}

const cases = [
  {
    language: "en",
    openTitle: "Open project",
    saveTitle: "Export PNG",
    // One card of 968 x 468 units: 1000 x 500 with the padding, 2320 x 1160 pixels with the default margins.
    nodes: [task("big", { kind: "image", glyph: "image", imageSize: { width: 968, height: 468 }, image: { mode: "embedded", name: "a.png", mimeType: "image/png", data: PNG_BYTES.toString("base64") } }, { x: 40, y: 60 })],
    edges: [],
    size: [2320, 1160],
  },
  { language: "zh-CN", openTitle: "打开项目", saveTitle: "导出 PNG", ...showcase() },
];

for (const item of cases) {
  test(`the file menu exports the canvas to a PNG file chosen in the save dialog (${item.language})`, async () => {
    const box = sandbox("png-export");
    const project = join(box.dir, "plan.vellicor");
    writeFileSync(project, projectText(item.nodes, item.edges, "Plan"));
    const editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
    try {
      await waitForReady(box.automation);
      const window = await editor.window();
      await sleep(1000);
      if (item.language === "zh-CN") await chooseChinese(window);
      await openProject(window, project, item.openTitle);
      await openExportDialog(window);
      await windowShot(window, `png-export-dialog-desktop-${item.language}`);
      // The dialog's export button has the focus.
      await keys(window, "Return");
      await dialogWindow(item.saveTitle);
      await sleep(300);
      await dialogKeys(item.saveTitle, "ctrl+a", { type: join(box.dir, "out") });
      await confirmDialog(item.saveTitle);
      const written = join(realpathSync(box.dir), "out.png");
      await waitFor(() => existsSync(written) && readdirSync(box.dir).every((name) => !name.startsWith(".tmp")), { what: "out.png", timeout: 30000 });
      const png = readFileSync(written);
      const { width, height } = pngSize(png);
      if (item.size) assert.deepEqual([width, height], item.size);
      const picture = pngPixels(png);
      // Inside the first card's heading (margins of 8 %, 16 units of padding) the card differs from the background.
      assert.notDeepEqual(picture.at(Math.round((width * 0.08) / 1.16) + 32 + 60, Math.round((height * 0.08) / 1.16) + 32 + 20), picture.at(3, 3));
      assert.deepEqual(readdirSync(box.dir).filter((name) => name.startsWith(".tmp")), []);
      writeFileSync(join(ARTIFACTS, `png-export-desktop-${item.language}.png`), png);
      // The dialog closed after the save: the window shows the canvas again.
      await windowShot(window, `png-export-after-desktop-${item.language}`);
      assert.equal((await editor.close()).code, 0);
    } catch (error) {
      await editor.kill();
      throw new Error(`${error.message}\n${editor.output}`);
    }
  });
}
