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

import { readLibrary, sandbox, sleep, waitFor, xdotool } from "./lib.mjs";
import { Desktop, WINDOW } from "./desktop.mjs";
import { centre, grown, memoryLibrary, ScreenReference } from "./screen-reference.mjs";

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
  const panel = grown(await page.locator(".sidebar.library").boundingBox(), 0);
  const canvas = reference.places.canvas;
  const entry = (title) => page.locator(".library").getByRole("button", { name: `Node template: ${title}`, exact: true });
  const sectionToggle = (path) => page.locator(`section[data-library-folder="${path}"] > h3 .library-section-toggle`);

  // One step on both: the reference page first, then the window at the same point.
  const click = async (locator, { button = "left", count = 1 } = {}) => {
    const at = centre(await locator.boundingBox());
    if (count === 2) await page.mouse.dblclick(at.x, at.y);
    else await page.mouse.click(at.x, at.y, { button });
    await xdotool("mousemove", "--window", desktop.window, String(at.x), String(at.y));
    await xdotool("click", "--repeat", String(count), "--delay", "80", button === "right" ? "3" : "1");
  };
  const type = async (text) => {
    await page.keyboard.type(text);
    await desktop.type(text);
  };
  const enter = async () => {
    await page.keyboard.press("Enter");
    await desktop.key("Return");
  };
  const drag = async (from, to) => {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 12 });
    await page.mouse.up();
    // The web view starts a drag a moment after the pointer has left its threshold; the
    // drag then follows the pointer until the button is released over the target.
    const move = (x, y) => xdotool("mousemove", "--window", desktop.window, String(Math.round(x)), String(Math.round(y)));
    await move(from.x, from.y);
    await xdotool("mousedown", "1");
    for (let step = 1; step <= 4; step += 1) {
      await move(from.x + step * 3, from.y + step * 2);
      await sleep(40);
    }
    await sleep(400);
    for (let step = 1; step <= 16; step += 1) {
      await move(from.x + 12 + ((to.x - from.x - 12) * step) / 16, from.y + 8 + ((to.y - from.y - 8) * step) / 16);
      await sleep(40);
    }
    await move(to.x + 1, to.y);
    await sleep(100);
    await move(to.x, to.y);
    await sleep(300);
    await xdotool("mouseup", "1");
  };
  const keepPanel = async (label) => {
    await page.mouse.move(0, WINDOW.height - 1);
    await reference.keep("panel", label, panel);
  };
  const save = async (title) => {
    await click(entry(title), { button: "right" });
    await page.getByRole("menuitem", { name: "Save" }).waitFor();
    await click(page.getByRole("menuitem", { name: "Save" }));
    const toast = page.locator(".toast", { hasText: "Saved 1 presets to the node library" });
    await toast.waitFor();
    await reference.keep("notice", "saved 1", reference.looks.get("notice")?.region ?? grown(await toast.boundingBox(), 3));
    await desktop.shows("notice", "saved 1");
    // The notice goes on both before the next step.
    await click(page.locator(".toast").getByRole("button"));
    await page.locator(".toast").waitFor({ state: "detached" });
    await reference.keep("notice", "none");
    await desktop.shows("notice", "none");
  };

  try {
    await desktop.openFileMenu();
    await desktop.key("Return");
    await keepPanel("new project");
    await desktop.shows("panel", "new project");

    // New node "P1": at the top level, marked as not in the library.
    await click(page.getByRole("button", { name: "New node", exact: true }));
    await type("P1");
    await enter();
    await entry("P1").waitFor();
    await keepPanel("P1 unsaved");
    await desktop.shows("panel", "P1 unsaved");
    await desktop.shoot("01-preset-created");

    await save("P1");
    await keepPanel("P1 saved");
    await desktop.shows("panel", "P1 saved");
    await desktop.shoot("02-preset-saved");
    const [written] = await page.evaluate(() => window.__libraryWrites.filter((request) => request.action === "write"));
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
    await click(page.getByRole("button", { name: "New group", exact: true }));
    await type("A/B");
    await enter();
    await sectionToggle("A/B").waitFor();
    await keepPanel("folder A/B");
    await desktop.shows("panel", "folder A/B");
    await drag(centre(await entry("P1").boundingBox()), centre(await sectionToggle("A/B").boundingBox()));
    await page.locator('section[data-library-folder="A/B"] .template-item').waitFor();
    await keepPanel("P1 in A/B unsaved");
    await desktop.shows("panel", "P1 in A/B unsaved");
    await save("P1");
    await keepPanel("P1 in A/B saved");
    await desktop.shows("panel", "P1 in A/B saved");
    await desktop.shoot("03-preset-moved");
    assert.deepEqual(Object.keys(readLibrary(folder)), [`A/B/${id}.json`]);

    // Q saved at the top, then moved into A in the project only.
    await click(page.getByRole("button", { name: "New node", exact: true }));
    await type("Q");
    await enter();
    await entry("Q").waitFor();
    await save("Q");
    const qName = Object.keys(readLibrary(folder)).find((path) => !path.startsWith("A/"));
    await drag(centre(await entry("Q").boundingBox()), centre(await sectionToggle("A").boundingBox()));
    await page.locator('section[data-library-folder="A"] > .library-list > .template-item').waitFor();
    await keepPanel("before refresh");
    await desktop.shows("panel", "before refresh");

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
    await click(page.getByRole("button", { name: "Refresh node library" }));
    await entry("P1 on disk").waitFor();
    await keepPanel("after refresh");
    await desktop.shows("panel", "after refresh");
    await desktop.shoot("04-library-refreshed");
    assert.equal(await entry("Q").locator(".library-unsaved-mark").count(), 1);
    // Saving Q now writes the project's Q into A, under its file name.
    await save("Q");
    const after = readLibrary(folder);
    assert.deepEqual(Object.keys(after).sort(), [`A/${qName}`, `A/B/${id}.json`].sort());
    assert.equal(JSON.parse(after[`A/${qName}`]).title, "Q");
    assert.equal(JSON.parse(after[`A/B/${id}.json`]).title, "P1 on disk");

    // An entry dragged onto the canvas lands on the drop point; a double-clicked one near the view centre.
    await reference.keep("canvas", "empty", canvas);
    await desktop.shows("canvas", "empty");
    const dropPoint = { x: canvas.x + Math.round(canvas.width * 0.25), y: canvas.y + Math.round(canvas.height * 0.3) };
    await drag(centre(await entry("Numeric Operation").boundingBox()), dropPoint);
    await page.locator(".react-flow__node").waitFor();
    await reference.keep("canvas", "dropped", canvas);
    await desktop.shows("canvas", "dropped");
    await click(entry("Filter Records"), { count: 2 });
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
