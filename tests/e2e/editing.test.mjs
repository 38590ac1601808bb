// Editing in the real desktop editor, used as a person would with the mouse
// and the keyboard: a node added from the library is undone and redone with
// Ctrl+Z and Ctrl+Y, and a canvas added with the tab strip's "+" button is
// undone again. What the window shows (the state label, the tab strip, the
// node count in the status bar) is read by comparing its regions with the
// same page drawn in Chromium (screen-reference.mjs), where the same steps
// are taken first.
import assert from "node:assert/strict";

import { after, before, test } from "node:test";


import { sandbox, waitFor } from "./lib.mjs";
import { Desktop, WINDOW } from "./desktop.mjs";
import { centre, grown, ScreenReference } from "./screen-reference.mjs";

let reference;
/** Where the tab strip's "+" button is, on the new project's page. */
let newCanvasButton;

/**
 * Draws the tab strip with one and with two canvases and the status bar's
 * counts with no node and with one, by taking the test's steps on the
 * reference page (which holds a new project after measuring).
 */
async function keepEditingLooks() {
  const { page } = reference;
  const tabs = page.locator(".graph-tab-item");
  const nodes = page.locator(".react-flow__node");
  const strip = page.locator(".graph-tab-strip");
  const status = page.locator(".graph-status");
  const stripRegion = grown(await strip.boundingBox(), 0);
  const statusRegion = grown(await status.boundingBox(), 3);
  newCanvasButton = centre(await page.getByRole("button", { name: "New canvas", exact: true }).boundingBox());

  assert.equal(await tabs.count(), 1);
  await reference.keep("tabs", "one canvas", stripRegion);
  assert.match(await status.textContent(), /^0 nodes/);
  await reference.keep("status", "0 nodes", statusRegion);

  const entry = reference.places.library["Data Source"];
  await page.mouse.dblclick(entry.x, entry.y);
  await waitFor(async () => (await nodes.count()) === 1, { what: "the node on the reference page" });
  assert.match(await status.textContent(), /^1 nodes/);
  await reference.keep("status", "1 nodes");

  await page.mouse.click(newCanvasButton.x, newCanvasButton.y);
  await waitFor(async () => (await tabs.count()) === 2, { what: "the second tab on the reference page" });
  assert.deepEqual(await page.locator(".graph-tab-item.tab-active").allTextContents(), ["Canvas 2"]);
  assert.match(await status.textContent(), /^0 nodes/);
  await reference.keep("tabs", "two canvases");

  await page.keyboard.press("Control+z");
  await waitFor(async () => (await tabs.count()) === 1, { what: "the second tab undone on the reference page" });
}

before(async () => {
  reference = await ScreenReference.open(WINDOW);
  await keepEditingLooks();
  // Drawn last: these drawings leave the page's label changed by hand.
  await reference.keepLabels(["New project", "Unsaved", "Saved"]);
});

after(async () => {
  await reference?.close();
});

test("a node from the library is undone with Ctrl+Z back to the clean new project and redone with Ctrl+Y; a canvas added with the tab strip's button is undone again", async () => {
  const box = sandbox("editing-undo");
  const desktop = await Desktop.start(box, { reference, prefix: "desktop-editing" });
  try {
    // File, New from the File menu: the focus is on its first entry.
    await desktop.openFileMenu();
    await desktop.key("Return");
    await desktop.showsAll({ label: "New project", status: "0 nodes", tabs: "one canvas" });
    await desktop.shoot("01-new-project");

    const canvas = reference.places.canvas;
    const entry = reference.places.library["Data Source"];
    await desktop.doubleClickChanging(entry, canvas, `"Data Source" on the canvas`);
    await desktop.showsAll({ label: "Unsaved", status: "1 nodes" });
    await desktop.shoot("02-node-added");

    // The library keeps its own keys: a click on the empty canvas first, as a person would.
    await desktop.click({ x: canvas.x + 10, y: canvas.y + 10 });
    await desktop.keyUntilShown("ctrl+z", { label: "New project", status: "0 nodes", tabs: "one canvas" });
    await desktop.shoot("03-undone");

    await desktop.keyUntilShown("ctrl+y", { label: "Unsaved", status: "1 nodes", tabs: "one canvas" });
    await desktop.shoot("04-redone");

    await desktop.click(newCanvasButton);
    await desktop.showsAll({ tabs: "two canvases", status: "0 nodes", label: "Unsaved" });
    await desktop.shoot("05-canvas-added");

    await desktop.key("ctrl+z");
    await desktop.showsAll({ tabs: "one canvas", status: "1 nodes", label: "Unsaved" });
    await desktop.shoot("06-canvas-undone");
    await desktop.close();
  } catch (error) {
    await desktop.shoot("failure").catch(() => {});
    await desktop.editor.kill();
    throw error;
  }
});
