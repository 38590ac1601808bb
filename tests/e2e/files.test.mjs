// Project files in the real desktop editor, used as a person would with the
// mouse, the keyboard and the native GTK file dialogs: a new project saved
// and saved again, reopened from the recent projects after a restart; a
// project of Chinese and emoji text opened exactly as written; and a file
// that is not a project, which leaves the open document alone. What the
// window shows is read by comparing its regions with the same page drawn in
// Chromium (screen-reference.mjs); what reached the disk is read from the
// files and from the web view's storage. The draft of unsaved work is
// files-draft.test.mjs's.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { AutomationDriver } from "../lib/automation-driver.mjs";
import { sandbox, storedValues } from "./lib.mjs";
import { confirmDialog, isDialogShown } from "./native-dialog.mjs";
import { Desktop } from "./desktop.mjs";
import {
  DRAFT_KEY,
  drawnDialog,
  newProject,
  nodeTitles,
  OPEN_DIALOG,
  openFilesReference,
  readProjectFile,
  RECENT_KEY,
  SAVE_DIALOG,
  saveAsLocal,
  storedDraft,
  temporaryFiles,
  typeIntoDialog,
  using,
  waitForProjectFile,
} from "./files-steps.mjs";

let reference;

before(async () => {
  reference = await openFilesReference();
});

after(async () => {
  await reference?.close();
});

test("a new project saved through the GTK dialog, saved again in place, and reopened from the recent projects after a restart", async () => {
  const box = sandbox("files-round-trip");
  const folder = join(box.dir, "projects");
  mkdirSync(folder);
  const path = join(folder, "River plan.vellicor");

  await using(await Desktop.start(box, { reference, prefix: "desktop-files" }), async (desktop) => {
    await desktop.shoot("01-no-project");
    await newProject(desktop);
    await desktop.rename("River plan");
    await desktop.shows("label", "Unsaved");
    await desktop.addNode("Data Source");
    await desktop.addNode("Output");
    await desktop.shoot("02-new-project");

    await saveAsLocal(desktop, path, "03");
    const saved = await waitForProjectFile(path, (project) => project.nodes.length === 2, "the saved project file");
    assert.equal(saved.name, "River plan");
    const first = readProjectFile(path);
    assert.deepEqual(nodeTitles(first), ["Data Source", "Output"]);
    assert.deepEqual(temporaryFiles(folder), [], "no temporary file is left beside the project");
    await desktop.shows("label", "Saved");
    await desktop.shoot("04-saved");

    // An edit, then Save writes the same file again without asking where.
    await desktop.addNode("Filter Records");
    await desktop.shows("label", "Unsaved");
    await desktop.key("ctrl+s");
    await waitForProjectFile(path, (project) => project.nodes.length === 3, "the project file with the third node");
    const second = readProjectFile(path);
    assert.deepEqual(nodeTitles(second), ["Data Source", "Filter Records", "Output"]);
    assert.equal(second.name, "River plan");
    assert.equal(await isDialogShown(SAVE_DIALOG), false, "Save asks for no place");
    assert.deepEqual(temporaryFiles(folder), []);
    await desktop.shows("label", "Saved");
    await desktop.shoot("05-saved-again");
    await desktop.close();
  });

  const savedText = readFileSync(path, "utf8");
  const stored = await storedValues(box.home);
  const recent = JSON.parse(stored[RECENT_KEY]);
  assert.equal(recent.length, 1);
  assert.deepEqual(
    { kind: recent[0].kind, target: recent[0].target, name: recent[0].name },
    { kind: "local", target: realpathSync(path), name: "River plan" },
  );
  assert.equal(storedDraft(stored).dirty, false, "the draft of a saved project is not unsaved work");

  // The recent projects submenu as it must look: this entry, its name and its path.
  await reference.keepRecentMenus("recent", {
    "River plan": { [RECENT_KEY]: stored[RECENT_KEY], [DRAFT_KEY]: stored[DRAFT_KEY] },
    "untitled entry": { [RECENT_KEY]: JSON.stringify([{ ...recent[0], name: "" }]) },
    empty: {},
  });

  await using(await Desktop.start(box, { reference, prefix: "desktop-files" }), async (desktop) => {
    await desktop.shoot("06-restarted");
    await desktop.openRecentProjects("recent", "River plan");
    await desktop.shoot("07-recent-projects");
    await desktop.key("Return");
    await desktop.shows("label", "Opened");
    desktop.showsIn(await desktop.shoot("08-reopened"), "name", "River plan");
    assert.equal(readFileSync(path, "utf8"), savedText, "opening leaves the file as it was");
    await desktop.close();
  });

  const reopened = storedDraft(await storedValues(box.home));
  assert.equal(reopened.dirty, false);
  assert.equal(reopened.project.name, "River plan");
  assert.deepEqual(nodeTitles(reopened.project), ["Data Source", "Filter Records", "Output"]);
});

/** A project whose texts the host must hand over byte for byte: Chinese, emoji, quotes, escapes, a line separator. */
function writtenProject() {
  const title = (i) => `节点 ${i} 😀 "引号" \\ ü\u2028${"🧭".repeat(i % 3)}`;
  return {
    format: "vellicor",
    version: 1,
    name: '计划 😀 "引号" \\ end',
    nodes: Array.from({ length: 40 }, (_, i) => ({
      id: `n${i}`,
      type: "task",
      position: { x: (i % 8) * 240, y: Math.floor(i / 8) * 160 },
      data: { title: title(i), glyph: "box", color: "#6edec4", collapsed: false, inputs: [], outputs: [] },
    })),
    edges: [],
    templates: [],
  };
}

test("a project of Chinese and emoji text opens exactly as written; a file that is not a project shows the host's message as an error and keeps the open document", async () => {
  const box = sandbox("files-bad-open");
  const notes = join(box.dir, "notes.json");
  writeFileSync(notes, "Meeting notes, not a project.\n");
  // A byte-order mark, CR LF line ends and pretty text, as another tool may write it.
  const written = writtenProject();
  const planPath = join(box.dir, "plan.vellicor");
  writeFileSync(planPath, "\uFEFF" + JSON.stringify(written, null, 2).replaceAll("\n", "\r\n"));

  await using(await Desktop.start(box, { reference, prefix: "desktop-files" }), async (desktop) => {
    await desktop.openPageDialog("ctrl+o", "the storage choice");
    await desktop.key("Return");
    const planDialog = await drawnDialog(OPEN_DIALOG);
    await typeIntoDialog(planDialog, { key: "ctrl+l", changes: true }, { type: planPath, changes: true });
    await confirmDialog(OPEN_DIALOG);
    await desktop.shows("label", "Opened");
    await desktop.shoot("19-opened-chinese");
    const [exported] = (await new AutomationDriver(box.automation).actions({ op: "project.export" })).results;
    // The page fills in what the file leaves out; what the file has, it holds exactly.
    const held = exported.value;
    assert.equal(held.name, written.name);
    assert.deepEqual(
      held.nodes.map(({ id, position, data }) => ({ id, position, title: data.title })),
      written.nodes.map(({ id, position, data }) => ({ id, position, title: data.title })),
    );

    // File, New over the opened project.
    await desktop.click(reference.places.fileButton);
    await desktop.shows("fileMenu", "project");
    await desktop.key("Return");
    await desktop.shows("label", "New project");
    await desktop.rename("Keep me");
    await desktop.addNode("Parameters");
    await desktop.shows("label", "Unsaved");

    await desktop.openPageDialog("ctrl+o", "the storage choice");
    await desktop.shoot("20-open-choice");
    // Local file; the unsaved changes are asked about first: Continue.
    await desktop.openPageDialog("Return", "the unsaved changes question");
    await desktop.shoot("21-discard-question");
    await desktop.key("Tab", "Return");
    const dialog = await drawnDialog(OPEN_DIALOG);
    await typeIntoDialog(dialog, { key: "ctrl+l", changes: true }, { type: notes, changes: true });
    await confirmDialog(OPEN_DIALOG);
    const shot = await desktop.shows("notice", "not valid JSON");
    await desktop.shoot("22-open-failed");
    desktop.showsIn(shot, "label", "Unsaved");
    desktop.showsIn(shot, "name", "Keep me");
    await desktop.close();
  });

  const draft = storedDraft(await storedValues(box.home));
  assert.equal(draft.dirty, true);
  assert.equal(draft.project.name, "Keep me");
  assert.deepEqual(nodeTitles(draft.project), ["Parameters"]);
  assert.equal(readFileSync(notes, "utf8"), "Meeting notes, not a project.\n");
});
