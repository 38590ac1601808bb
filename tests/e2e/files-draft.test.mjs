// The draft of unsaved work in the real desktop editor, used as a person
// would with the mouse, the keyboard and the native GTK file dialogs: brought
// back after the editor was killed, and asked about before a recent project
// replaces it. What the window shows is read by comparing its regions with the
// same page drawn in Chromium (screen-reference.mjs); what reached the disk is
// read from the files and from the web view's storage.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { sandbox, sleep, storedValues, waitFor } from "./lib.mjs";
import { Desktop } from "./desktop.mjs";
import {
  DRAFT_KEY,
  newProject,
  nodeTitles,
  openFilesReference,
  readProjectFile,
  RECENT_KEY,
  saveAsLocal,
  storedDraft,
  temporaryFiles,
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
