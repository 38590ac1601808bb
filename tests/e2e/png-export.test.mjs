// The PNG export in the real editor, used as a person would: a project is
// opened through the native open dialog, the export is chosen from the file
// menu, its dialog's button pressed, and the native save dialog answered.
// The written file is a PNG of the canvas at the size the margins give, and
// nothing half-written is left beside it. In the test build that writes the
// page's console to its output, the export trips no content security policy.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { promisify } from "node:util";

import { PNG_BYTES, pngPixels, pngSize, port, projectText, showcase, task } from "../browser/media-fixtures.mjs";
import { drawnWindow, keys, openExportDialog, openProject } from "./editor-window.mjs";
import { ARTIFACTS, chooseLanguage, Editor, openTimes, policyViolations, sandbox, sleep, steps, waitFor, waitForReady } from "./lib.mjs";
import { confirmDialog, dialogKeys, dialogWindow, isDialogShown } from "./native-dialog.mjs";

const run = promisify(execFile);

async function windowShot(window, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  await run("import", ["-window", window, join(ARTIFACTS, `${name}.png`)]);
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

/**
 * Opens `item`'s project in `binary` (the shipped editor, or the test build
 * that writes the page's console to its output), exports the canvas through
 * the file menu and the save dialog, and waits for the written file.
 * Screenshots are named after `shots`; returns the running editor, its
 * window and the PNG.
 */
async function exportThroughMenus(item, { binary = "vellicor", shots = `desktop-${item.language}` } = {}) {
  const box = sandbox("png-export");
  const project = join(box.dir, "plan.vellicor");
  writeFileSync(project, projectText(item.nodes, item.edges, "Plan"));
  const editor = Editor.start({ binary, args: ["--automation", box.automation], home: box.home });
  try {
    await waitForReady(box.automation);
    const window = await drawnWindow(editor);
    if (item.language === "zh-CN") await chooseLanguage(window, "Down");
    await openProject(window, box.automation, project, item.openTitle);
    await openExportDialog(window);
    await windowShot(window, `png-export-dialog-${shots}`);
    // The dialog's export button has the focus.
    await keys(window, "Return");
    await dialogWindow(item.saveTitle);
    await sleep(300);
    await dialogKeys(item.saveTitle, "ctrl+a", { type: join(box.dir, "out") });
    await confirmDialog(item.saveTitle);
    const written = join(realpathSync(box.dir), "out.png");
    await waitFor(() => existsSync(written) && readdirSync(box.dir).every((name) => !name.startsWith(".tmp")), { what: "out.png", timeout: 30000 });
    return { editor, box, window, png: readFileSync(written) };
  } catch (error) {
    await editor.kill();
    throw new Error(`${error.message}\n${editor.output}`);
  }
}

for (const item of cases) {
  test(`the file menu exports the canvas to a PNG file chosen in the save dialog (${item.language})`, async () => {
    const { editor, box, window, png } = await exportThroughMenus(item);
    try {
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

// The editor started with VELLICOR_OPEN_TIMES writes the export's steps
// ("png-export-start", "png-export-drawn" once the picture is made,
// "png-export-end") to its output.
test("the save dialog shows while the picture is still being made, and Cancel there stops it and writes nothing", async () => {
  const box = sandbox("png-export-cancel");
  const project = join(box.dir, "plan.vellicor");
  // 200 cards: their picture takes seconds to make, the dialog a moment to show.
  const nodes = Array.from({ length: 200 }, (_, index) =>
    task(`n${index}`, { inputs: [port("in")], outputs: [port("out")] }, { x: (index % 20) * 300, y: Math.floor(index / 20) * 200 }),
  );
  writeFileSync(project, projectText(nodes, [], "Plan"));
  const editor = Editor.start({ args: ["--automation", box.automation], home: box.home, env: { VELLICOR_OPEN_TIMES: "1" } });
  try {
    await waitForReady(box.automation);
    const window = await drawnWindow(editor);
    await openProject(window, box.automation, project, "Open project");
    await openExportDialog(window);
    await keys(window, "Return");
    await dialogWindow("Export PNG");
    const shown = openTimes(editor.output);
    assert.ok(shown["png-export-start"], editor.output);
    assert.equal(shown["png-export-drawn"], undefined, "the picture is still being made when the save dialog shows");
    await dialogKeys("Export PNG", "Escape");
    await waitFor(async () => !(await isDialogShown("Export PNG")), { what: "the save dialog to close" });
    await waitFor(() => openTimes(editor.output)["png-export-end"], { what: "the export's end" });
    // The picture was stopped rather than finished, and nothing was written.
    assert.equal(openTimes(editor.output)["png-export-drawn"], undefined);
    assert.deepEqual(readdirSync(box.dir).sort(), ["automation", "home", "plan.vellicor"]);
    assert.equal((await editor.close()).code, 0);
  } catch (error) {
    await editor.kill();
    throw new Error(`${error.message}\n${editor.output.slice(-3000)}`);
  }
});

describe("the page's policy violations", () => {
  // The export draws the canvas again off screen (a copy of the page with its
  // styles and pictures, an embedded one among them) and hands the PNG to the
  // host: none of that may trip the page's content security policy.
  test("the desktop web view logs no policy violation during an export", async () => {
    const [picture] = cases[0].nodes;
    const { nodes, edges } = showcase();
    const item = { ...cases[0], nodes: [...nodes, { ...picture, position: { x: 0, y: 700 } }], edges, size: undefined };
    const { editor, window, png } = await exportThroughMenus(item, { binary: "vellicor_console", shots: "console-en" });
    try {
      assert.ok(pngSize(png).width > 0);
      // The export's dialog closes once the host has the file.
      await sleep(1500);
      await windowShot(window, "png-export-after-console-en");
      assert.equal((await editor.close()).code, 0);
    } catch (error) {
      await editor.kill();
      throw new Error(`${error.message}\n${editor.output}`);
    }
    assert.deepEqual(policyViolations(editor.output), []);
  });

  // What the test above relies on: a test build's output shows the page's
  // violations. The test page breaks the policy on purpose, with an inline
  // script and a picture from a scheme that img-src leaves out.
  test("a test build writes the page's policy violations to its output", async () => {
    const box = sandbox("png-export-violations");
    const editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", box.automation], home: box.home });
    try {
      await waitForReady(box.automation);
      const results = await steps(box.automation, [{ probe: "inline-script" }, { probe: "image-loads", url: "ftp://localhost/a.png" }]);
      assert.deepEqual(results, [
        { ok: true, value: false },
        { ok: true, value: false },
      ]);
      assert.equal((await editor.close()).code, 0);
    } catch (error) {
      await editor.kill();
      throw new Error(`${error.message}\n${editor.output}`);
    }
    const seen = policyViolations(editor.output);
    assert.equal(seen.length, 2, editor.output);
    assert.match(seen[0], /script-src/);
    assert.match(seen[1], /ftp:\/\/localhost\/a\.png.*img-src/);
  });
});
