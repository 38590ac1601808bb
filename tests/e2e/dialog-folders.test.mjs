// Where the save dialogs start, in the real editor started from another
// working folder than its home: each dialog is answered with a bare file name,
// so the file lands in the folder the dialog showed. Save and Save as start
// in the open project's folder, else in the folder used last, else in the
// home folder; the PNG export's dialog too.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { projectText, task } from "../browser/media-fixtures.mjs";
import { AutomationDriver } from "../lib/automation-driver.mjs";
import { changing, drawnWindow, keys, openExportDialog, openProject, standingStill } from "./editor-window.mjs";
import { Editor, sandbox, sleep, waitFor, waitForReady } from "./lib.mjs";
import { confirmDialog, dialogKeys, dialogWindow } from "./native-dialog.mjs";

const SAVE_AS = "Save as local project";
const EXPORT = "Export PNG";

/** Types `name` (a bare name, or a whole path) into the save dialog titled `title` and waits for the file it writes. */
async function answer(title, name, written) {
  await dialogWindow(title);
  await sleep(300);
  await dialogKeys(title, "ctrl+a", { type: name });
  await confirmDialog(title);
  await waitFor(() => existsSync(written), { what: written, timeout: 30000 });
}

test("Save, Save as and the PNG export start in the project's folder, else the last used one, else home", async () => {
  const box = sandbox("dialog-folders");
  const elsewhere = join(box.dir, "elsewhere");
  const projects = join(box.dir, "projects");
  const pictures = join(box.dir, "pictures");
  for (const folder of [elsewhere, projects, pictures]) mkdirSync(folder);
  writeFileSync(join(projects, "plan.vellicor"), projectText([task("source", {}, { x: 40, y: 60 })], [], "Plan"));

  const editor = Editor.start({ args: ["--automation", box.automation], home: box.home, cwd: elsewhere });
  try {
    await waitForReady(box.automation);
    const window = await drawnWindow(editor);
    const driver = new AutomationDriver(box.automation);
    // The page may still be drawing what came before (a new project's
    // canvas): the change looked for after the key must be the key's.
    const saveAs = async (key) => {
      await standingStill(window);
      await changing(window, () => keys(window, key), "the storage choice");
      await keys(window, "Return");
    };
    const exportPng = () => openExportDialog(window).then(() => keys(window, "Return"));
    // The PNG is on disk a moment before the page hears of it and closes
    // the export's dialog, and while a dialog is open automation is refused.
    const newProject = (name) => waitFor(async () => (await driver.actions({ op: "project.new", name })).ok, { what: `the new project ${name}` });

    // A new project saved for the first time: nothing used yet, so the home folder.
    await newProject("First");
    await saveAs("ctrl+s");
    await answer(SAVE_AS, "first", join(box.home, "first.vellicor"));

    // An opened project: its folder, even after another folder was used.
    await openProject(window, box.automation, join(projects, "plan.vellicor"), "Open project");
    await exportPng();
    await answer(EXPORT, "plan", join(projects, "plan.png"));
    await exportPng();
    await answer(EXPORT, join(pictures, "away"), join(pictures, "away.png"));
    await saveAs("ctrl+shift+s");
    await answer(SAVE_AS, "copy", join(projects, "copy.vellicor"));

    // A new project after a picture went elsewhere: that folder, the one used last.
    await exportPng();
    await answer(EXPORT, join(pictures, "again"), join(pictures, "again.png"));
    await newProject("Fresh");
    await saveAs("ctrl+s");
    await answer(SAVE_AS, "fresh", join(pictures, "fresh.vellicor"));

    assert.deepEqual(readdirSync(elsewhere), [], "nothing goes to the working folder");
    assert.equal((await editor.close()).code, 0);
  } catch (error) {
    await editor.kill();
    throw new Error(`${error.message}\n${editor.output}`);
  }
});
