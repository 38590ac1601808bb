// The node library in the real desktop editor, used with the mouse and the
// keyboard: a preset made in the library panel is saved as its node file in
// the library folder of the editor's library home, moved into a new folder
// and saved again; the library read again after files changed on disk; and
// entries dragged from the panel onto the canvas or double-clicked. Each step
// is taken first on the same page in Chromium, whose host answers the library
// commands from memory; the window is read by comparing its regions with the
// drawings of that page (screen-reference.mjs), and the library by its files.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { readLibrary, sandbox, waitFor } from "./lib.mjs";
import { Desktop, WINDOW } from "./desktop.mjs";
import { LibrarySteps } from "./library-steps.mjs";
import { centre, memoryLibrary, ScreenReference } from "./screen-reference.mjs";

let reference;

const retitled = (text, title) => JSON.stringify({ ...JSON.parse(text), title }, null, 2) + "\n";

before(async () => {
  reference = await ScreenReference.open(WINDOW);
  await reference.page.evaluate(memoryLibrary);
});

after(async () => {
  await reference?.close();
});

test("a preset is saved as its node file, moved into a new folder, takes changes on disk unless edited here, and entries go onto the canvas by drag and double click", async () => {
  const box = sandbox("library-panel");
  const home = join(box.home, ".vellicor");
  const folder = join(home, "node-library");
  const desktop = await Desktop.start(box, { reference, prefix: "desktop-library" });
  const { page } = reference;
  const steps = new LibrarySteps(reference, desktop);
  const canvas = reference.places.canvas;
  const entry = (title) => steps.entry(title);
  const sectionToggle = (path) => steps.sectionToggle(path);

  try {
    await desktop.openFileMenu();
    await desktop.key("Return");
    await steps.panelShows("new project");

    // New node "P1": at the top level, marked as not in the library.
    await steps.createPreset("P1");
    await steps.panelShows("P1 unsaved");
    await desktop.shoot("01-preset-created");

    await steps.save("P1");
    await steps.panelShows("P1 saved");
    await desktop.shoot("02-preset-saved");
    const [written] = (await steps.writes()).filter((request) => request.action === "write");
    const files = await waitFor(() => {
      const found = readLibrary(folder);
      return Object.keys(found).length > 0 && found;
    }, { what: "the node file" });
    const [name] = Object.keys(files);
    const id = name.slice(0, -".json".length);
    assert.match(id, /^template-/);
    // The same text the page writes for its own preset, under this preset's id.
    const referenceId = JSON.parse(written.contents).id;
    assert.equal(files[name], written.contents.replace(JSON.stringify(referenceId), JSON.stringify(id)));
    assert.equal(JSON.parse(files[name]).title, "P1");

    // A new folder A/B, the preset dragged into it, saved again: the file moves and keeps its name.
    await steps.click(page.getByRole("button", { name: "New group", exact: true }));
    await steps.type("A/B");
    await steps.enter();
    await sectionToggle("A/B").waitFor();
    await steps.panelShows("folder A/B");
    await steps.drag(centre(await entry("P1").boundingBox()), centre(await sectionToggle("A/B").boundingBox()));
    await page.locator('section[data-library-folder="A/B"] .template-item').waitFor();
    await steps.panelShows("P1 in A/B unsaved");
    await steps.save("P1");
    await steps.panelShows("P1 in A/B saved");
    await desktop.shoot("03-preset-moved");
    assert.deepEqual(Object.keys(readLibrary(folder)), [`A/B/${id}.json`]);

    // Q saved at the top, then moved into A in the project only.
    await steps.createPreset("Q");
    await steps.save("Q");
    const qName = Object.keys(readLibrary(folder)).find((path) => !path.startsWith("A/"));
    await steps.drag(centre(await entry("Q").boundingBox()), centre(await sectionToggle("A").boundingBox()));
    await page.locator('section[data-library-folder="A"] > .library-list > .template-item').waitFor();
    await steps.panelShows("before refresh");

    // Both files change on disk; Refresh: P1 takes the change, Q keeps its own place, title and mark.
    const p1Path = join(folder, "A/B", `${id}.json`);
    writeFileSync(p1Path, retitled(readFileSync(p1Path, "utf8"), "P1 on disk"));
    writeFileSync(join(folder, qName), retitled(readFileSync(join(folder, qName), "utf8"), "Q on disk"));
    await page.evaluate(() => {
      for (const [path, text] of window.__libraryFiles) {
        const value = JSON.parse(text);
        window.__libraryFiles.set(path, JSON.stringify({ ...value, title: value.title + " on disk" }, null, 2) + "\n");
      }
    });
    await steps.refresh();
    await entry("P1 on disk").waitFor();
    await steps.panelShows("after refresh");
    await desktop.shoot("04-library-refreshed");
    assert.equal(await entry("Q").locator(".library-unsaved-mark").count(), 1);
    // Saving Q now writes the project's Q into A, under its file name.
    await steps.save("Q");
    const after = readLibrary(folder);
    assert.deepEqual(Object.keys(after).sort(), [`A/${qName}`, `A/B/${id}.json`].sort());
    assert.equal(JSON.parse(after[`A/${qName}`]).title, "Q");
    assert.equal(JSON.parse(after[`A/B/${id}.json`]).title, "P1 on disk");

    // An entry dragged onto the canvas lands on the drop point; a double-clicked one near the view centre.
    await reference.keep("canvas", "empty", canvas);
    await desktop.shows("canvas", "empty");
    const dropPoint = { x: canvas.x + Math.round(canvas.width * 0.25), y: canvas.y + Math.round(canvas.height * 0.3) };
    await steps.drag(centre(await entry("Numeric Operation").boundingBox()), dropPoint);
    await page.locator(".react-flow__node").waitFor();
    await reference.keep("canvas", "dropped", canvas);
    await desktop.shows("canvas", "dropped");
    await steps.doubleClick(entry("Filter Records"), canvas, `"Filter Records" on the canvas`);
    await waitFor(async () => (await page.locator(".react-flow__node").count()) === 2, { what: "the second node on the reference page" });
    await reference.keep("canvas", "dropped and added", canvas);
    await desktop.shows("canvas", "dropped and added");
    await desktop.shoot("05-nodes-added");
    await desktop.close();
  } catch (error) {
    await desktop.shoot("failure").catch(() => {});
    await desktop.editor.kill();
    throw error;
  }
});
