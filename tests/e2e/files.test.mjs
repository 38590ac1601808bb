// Project files in the real desktop editor, used as a person would with the
// mouse, the keyboard and the native GTK file dialogs: a new project saved
// and saved again, reopened from the recent projects after a restart; the
// draft of unsaved work brought back after the editor was killed; and a file
// that is not a project, which leaves the open document alone. What the
// window shows is read by comparing its regions with the same page drawn in
// Chromium (screen-reference.mjs); what reached the disk is read from the
// files and from the web view's storage.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { promisify } from "node:util";


import { ARTIFACTS, sandbox, sleep, storedValues, waitFor, windowGeometry, xdotool } from "./lib.mjs";
import { confirmDialog, dialogWindow, isDialogShown } from "./native-dialog.mjs";
import { Desktop, WINDOW } from "./desktop.mjs";
import { ScreenReference } from "./screen-reference.mjs";
import { changedPixels, grabWindow, unevenPixels } from "./window-image.mjs";

const run = promisify(execFile);

const RECENT_KEY = "vellicor.recent-projects.v1";
const DRAFT_KEY = "vellicor.workspace.v1";
const SAVE_DIALOG = "Save as local project";
const OPEN_DIALOG = "Open project";
const NOT_JSON = "项目文件不是有效的 JSON。";

let reference;

before(async () => {
  reference = await ScreenReference.open(WINDOW);
  await reference.keepOpenNotices({
    "not valid JSON": { error: NOT_JSON },
    "no folder": { error: "无法确定项目所在的文件夹。" },
    "project opened": {
      value: {
        path: "/projects/Other.vellicor",
        contents: JSON.stringify({ format: "vellicor", version: 1, name: "Other", nodes: [], edges: [], templates: [] }),
      },
    },
  });
  await reference.keepNames(["", "River plan", "Draft plan", "Keep me"]);
  await reference.keepLabels(["New project", "Unsaved", "Saved", "Opened", "Local draft"]);
});

after(async () => {
  await reference?.close();
});

/** The stored draft: whether it was unsaved, and its project. */
function storedDraft(values) {
  const draft = JSON.parse(values[DRAFT_KEY]);
  return { dirty: draft.dirty, project: JSON.parse(draft.contents) };
}

const nodeTitles = (project) => project.nodes.map((node) => node.data.title).sort();

/** A project file as the editor must write it: parses, 2-space indented, no final newline; returns the project. */
function readProjectFile(path) {
  const text = readFileSync(path, "utf8");
  const project = JSON.parse(text);
  assert.equal(text, JSON.stringify(project, null, 2), `${path} is written with 2-space indentation`);
  assert.ok(!text.endsWith("\n"), `${path} has no final newline`);
  assert.equal(project.format, "vellicor");
  return project;
}

/** Waits until the file exists and holds a project for which `check` is true. */
async function waitForProjectFile(path, check, what) {
  return waitFor(
    () => {
      try {
        const project = JSON.parse(readFileSync(path, "utf8"));
        return check(project) ? project : null;
      } catch {
        return null;
      }
    },
    { timeout: 20000, what },
  );
}

const temporaryFiles = (folder) => readdirSync(folder).filter((name) => name.startsWith(".tmp"));

/** The GTK dialog with this title, once it is drawn. */
async function drawnDialog(title) {
  const window = await dialogWindow(title);
  const { width, height } = await windowGeometry(window);
  const whole = { x: 0, y: 0, width, height };
  await waitFor(async () => unevenPixels(await grabWindow(window, { width, height }), whole) > 2000, {
    what: `the dialog "${title}" to be drawn`,
  });
  return window;
}

/**
 * Types into a GTK dialog: each step is key names or { type: text }, and a
 * step marked `changes` is waited for until the dialog looks different (the
 * location field has opened, the typed text is there).
 */
async function typeIntoDialog(window, ...steps) {
  await focusDialog(window);
  const { width, height } = await windowGeometry(window);
  const whole = { x: 0, y: 0, width, height };
  for (const step of steps) {
    const before = step.changes ? await grabWindow(window, { width, height }) : null;
    if (step.type) await xdotool("type", "--delay", "5", step.type);
    else await xdotool("key", step.key ?? step);
    if (before) {
      await waitFor(async () => changedPixels(before, await grabWindow(window, { width, height }), whole) > 20, {
        interval: 20,
        what: `the dialog to take ${step.type ? `"${step.type}"` : step.key}`,
      });
    }
  }
}

async function focusDialog(window) {
  await xdotool("windowactivate", "--sync", window).catch(() => {});
  await xdotool("windowfocus", "--sync", window);
}

/** The root window's picture (to show a native dialog over the editor), kept as an artifact. */
async function screenShot(name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  await run("import", ["-window", "root", join(ARTIFACTS, `desktop-files-${name}.png`)]);
}

/** The real editor in its window, driven with xdotool. */

/** Runs the steps with a started editor, which is killed if a step fails. */
async function using(desktop, steps) {
  try {
    return await steps(desktop);
  } catch (error) {
    await desktop.shoot("failure").catch(() => {});
    await screenShot("failure-screen").catch(() => {});
    await desktop.editor.kill();
    throw error;
  }
}

/** File, New from the File menu of an editor without a project. */
async function newProject(desktop) {
  await desktop.openFileMenu();
  await desktop.key("Return");
  await desktop.shows("label", "New project");
}

/** Ctrl+S on a project without a place: the storage choice, then the GTK save dialog, where the path is typed. */
async function saveAsLocal(desktop, path, shotPrefix) {
  await desktop.openPageDialog("ctrl+s", "the storage choice");
  await desktop.shoot(`${shotPrefix}-storage-choice`);
  await desktop.key("Return");
  const dialog = await drawnDialog(SAVE_DIALOG);
  await screenShot(`${shotPrefix}-save-dialog`);
  await typeIntoDialog(dialog, "ctrl+a", { type: path, changes: true });
  await confirmDialog(SAVE_DIALOG);
}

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

test("after the editor was killed, the recent projects offer the unsaved draft first; it opens unsaved and without a place", async () => {
  const box = sandbox("files-draft");
  const folder = join(box.dir, "projects");
  mkdirSync(folder);
  const path = join(folder, "Draft plan.vellicor");
  const recoveredPath = join(folder, "Recovered.vellicor");

  await using(await Desktop.start(box, { reference, prefix: "desktop-files" }), async (desktop) => {
    await newProject(desktop);
    await desktop.rename("Draft plan");
    await desktop.addNode("Data Source");
    await saveAsLocal(desktop, path, "10");
    await waitForProjectFile(path, (project) => project.nodes.length === 1, "the saved project file");
    await desktop.shows("label", "Saved");

    await desktop.addNode("Comment");
    await desktop.shows("label", "Unsaved");
    await desktop.shoot("11-unsaved-edit");
    // The draft is written 300 ms after the last change; then the editor dies.
    await sleep(1000);
    await desktop.editor.kill();
  });

  assert.deepEqual(nodeTitles(readProjectFile(path)), ["Data Source"], "the project file keeps the saved state");
  const stored = await waitFor(
    async () => {
      const values = await storedValues(box.home).catch(() => ({}));
      return values[DRAFT_KEY] && storedDraft(values).project.nodes.length === 2 ? values : null;
    },
    { timeout: 10000, what: "the draft with the edit in storage" },
  );
  const draft = storedDraft(stored);
  assert.equal(draft.dirty, true);
  assert.equal(draft.project.name, "Draft plan");

  await reference.keepRecentMenus("recover", {
    "draft first": { [RECENT_KEY]: stored[RECENT_KEY], [DRAFT_KEY]: stored[DRAFT_KEY] },
    "without draft": { [RECENT_KEY]: stored[RECENT_KEY] },
  });

  await using(await Desktop.start(box, { reference, prefix: "desktop-files" }), async (desktop) => {
    await desktop.openRecentProjects("recover", "draft first");
    await desktop.shoot("12-recover-draft-offered");
    await desktop.key("Return");
    await desktop.shows("label", "Unsaved");
    desktop.showsIn(await desktop.shoot("13-draft-recovered"), "name", "Draft plan");

    // Without a place, Save asks where: the storage choice, then the GTK dialog.
    await saveAsLocal(desktop, recoveredPath, "14");
    const recovered = await waitForProjectFile(recoveredPath, () => true, "the recovered project's file");
    assert.equal(recovered.name, "Draft plan");
    assert.deepEqual(nodeTitles(readProjectFile(recoveredPath)), ["Comment", "Data Source"]);
    await desktop.shows("label", "Saved");
    await desktop.shoot("15-recovered-saved");
    await desktop.close();
  });
  assert.deepEqual(nodeTitles(readProjectFile(path)), ["Data Source"], "the first file was not touched");
  assert.deepEqual(temporaryFiles(folder), []);
});

test("unsaved work left in the draft is asked about before a recent project replaces it: Cancel keeps the draft, Continue replaces it", async () => {
  const box = sandbox("files-draft-question");
  const folder = join(box.dir, "projects");
  mkdirSync(folder);
  const path = join(folder, "Draft plan.vellicor");

  await using(await Desktop.start(box, { reference, prefix: "desktop-files" }), async (desktop) => {
    await newProject(desktop);
    await desktop.rename("Draft plan");
    await desktop.addNode("Data Source");
    await saveAsLocal(desktop, path, "30");
    await waitForProjectFile(path, (project) => project.nodes.length === 1, "the saved project file");
    await desktop.shows("label", "Saved");
    await desktop.addNode("Comment");
    await desktop.shows("label", "Unsaved");
    // The draft is written 300 ms after the last change; then the window is closed.
    await sleep(1000);
    await desktop.close();
  });

  const savedText = readFileSync(path, "utf8");
  const stored = await storedValues(box.home);
  const draft = storedDraft(stored);
  assert.equal(draft.dirty, true);
  assert.deepEqual(nodeTitles(draft.project), ["Comment", "Data Source"]);
  await reference.keepRecentMenus("draft and project", {
    "draft first": { [RECENT_KEY]: stored[RECENT_KEY], [DRAFT_KEY]: stored[DRAFT_KEY] },
    "without draft": { [RECENT_KEY]: stored[RECENT_KEY] },
  });
  await reference.keepDiscardQuestion("question");

  await using(await Desktop.start(box, { reference, prefix: "desktop-files" }), async (desktop) => {
    // The project's own recent entry, below the draft: the question comes first; Cancel (focused) keeps the draft.
    await desktop.openRecentProjects("draft and project", "draft first");
    await desktop.key("Down", "Return");
    await desktop.shows("question", "discard question");
    await desktop.shoot("31-draft-discard-question");
    await desktop.key("Return");
    await desktop.shows("question", "no question");
    await desktop.openRecentProjects("draft and project", "draft first");
    await desktop.shoot("32-draft-still-offered");
    await desktop.key("Escape", "Escape");

    // New asks as well; Escape keeps the draft.
    await desktop.openFileMenu();
    await desktop.key("Return");
    await desktop.shows("question", "discard question");
    await desktop.key("Escape");
    await desktop.shows("question", "no question");

    // Continue opens the saved file in place of the draft.
    await desktop.openRecentProjects("draft and project", "draft first");
    await desktop.key("Down", "Return");
    await desktop.shows("question", "discard question");
    await desktop.key("Tab", "Return");
    await desktop.shows("label", "Opened");
    desktop.showsIn(await desktop.shoot("33-opened-after-continue"), "name", "Draft plan");
    await sleep(1000);
    await desktop.close();
  });

  assert.equal(readFileSync(path, "utf8"), savedText, "opening leaves the file as it was");
  const replaced = storedDraft(await storedValues(box.home));
  assert.equal(replaced.dirty, false);
  assert.deepEqual(nodeTitles(replaced.project), ["Data Source"]);
});

test("opening a file that is not a project shows the host's message as an error and keeps the open document", async () => {
  const box = sandbox("files-bad-open");
  const notes = join(box.dir, "notes.json");
  writeFileSync(notes, "Meeting notes, not a project.\n");

  await using(await Desktop.start(box, { reference, prefix: "desktop-files" }), async (desktop) => {
    await newProject(desktop);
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
