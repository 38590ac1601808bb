// Editing in the real desktop editor, used as a person would with the mouse
// and the keyboard: a node added from the library is undone and redone with
// Ctrl+Z and Ctrl+Y, and a canvas added with the tab strip's "+" button is
// undone again. What the window shows (the state label, the tab strip, the
// node count in the status bar) is read by comparing its regions with the
// same page drawn in Chromium (screen-reference.mjs), where the same steps
// are taken first.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { ARTIFACTS, Editor, sandbox, waitFor, waitForReady, windowGeometry, xdotool } from "./lib.mjs";
import { ScreenReference, waitForLook } from "./screen-reference.mjs";
import { changedPixels, grabWindow, shootWindow, unevenPixels } from "./window-image.mjs";

const WINDOW = { width: 1440, height: 900 };

const centre = (box) => ({ x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) });
const grown = (box, pad) => ({
  x: Math.max(0, Math.floor(box.x) - pad),
  y: Math.max(0, Math.floor(box.y) - pad),
  width: Math.ceil(box.width) + 2 * pad,
  height: Math.ceil(box.height) + 2 * pad,
});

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

/** The real editor in its window, driven with xdotool. */
class Desktop {
  constructor(editor, window) {
    this.editor = editor;
    this.window = window;
  }

  /** Starts `vellicor` with the sandbox's home and waits until its page has drawn its header. */
  static async start(box) {
    const editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
    try {
      await waitForReady(box.automation);
      const desktop = new Desktop(editor, await editor.window());
      const place = await windowGeometry(desktop.window);
      assert.deepEqual({ width: place.width, height: place.height }, WINDOW, "the window opens at its default size");
      desktop.outside = await pointOutside(place);
      await desktop.pointerAway();
      const brand = { x: 0, y: 0, width: 200, height: 58 };
      await waitFor(async () => unevenPixels(await desktop.grab(), brand) > 500, { what: "the page to draw its header" });
      const whole = { x: 0, y: 0, ...WINDOW };
      let last = await desktop.grab();
      await waitFor(
        async () => {
          const now = await desktop.grab();
          const still = changedPixels(last, now, whole) === 0;
          last = now;
          return still;
        },
        { what: "the page to stand still" },
      );
      // The new window has the keyboard, as on a desktop.
      await xdotool("windowactivate", "--sync", desktop.window).catch(() => {});
      await xdotool("windowfocus", "--sync", desktop.window);
      return desktop;
    } catch (error) {
      await editor.kill();
      throw error;
    }
  }

  grab() {
    return grabWindow(this.window, WINDOW);
  }

  /** A picture of the window kept in the artifacts. */
  async shoot(name) {
    mkdirSync(ARTIFACTS, { recursive: true });
    await this.pointerAway();
    return shootWindow(this.window, join(ARTIFACTS, `desktop-editing-${name}.png`));
  }

  /** Moves the pointer off the window, so that nothing shows a hover. */
  async pointerAway() {
    await xdotool("mousemove", String(this.outside.x), String(this.outside.y));
  }

  async click({ x, y }, { count = 1 } = {}) {
    await xdotool("mousemove", "--window", this.window, String(x), String(y));
    await xdotool("click", "--repeat", String(count), "--delay", "80", "1");
  }

  async key(...keys) {
    for (const key of keys) await xdotool("key", "--clearmodifiers", key);
  }

  /** Runs an action and waits until the region of the window looks different from before it. */
  async changing(region, action, what) {
    await this.pointerAway();
    const before = await this.grab();
    await action();
    await waitFor(async () => changedPixels(before, await this.grab(), region) > 150, { interval: 20, what });
    await this.pointerAway();
  }

  /** Waits until the window shows each of the expected drawings at once: { look: label }. */
  async shows(expected) {
    await this.pointerAway();
    const [first, ...rest] = Object.entries(expected);
    await waitFor(
      async () => {
        const picture = await waitForLook(reference, () => this.grab(), ...first);
        return rest.every(([name, label]) => reference.closest(picture, name).label === label);
      },
      { what: `the window to show ${JSON.stringify(expected)}` },
    ).catch(async (error) => {
      const picture = await this.grab();
      const seen = Object.keys(expected).map((name) => `${name}: ${reference.closest(picture, name).label}`);
      error.message += ` (seen ${seen.join(", ")})`;
      throw error;
    });
  }

  async close() {
    const { code } = await this.editor.close();
    assert.equal(code, 0, "the editor exits normally");
  }
}

/** A point of the screen outside the window. */
async function pointOutside({ x, y, width, height }) {
  const [screenWidth, screenHeight] = (await xdotool("getdisplaygeometry")).split(" ").map(Number);
  const corners = [
    { x: screenWidth - 1, y: screenHeight - 1 },
    { x: 0, y: 0 },
    { x: screenWidth - 1, y: 0 },
    { x: 0, y: screenHeight - 1 },
  ];
  return corners.find((p) => p.x < x || p.x >= x + width || p.y < y || p.y >= y + height) ?? corners[0];
}

test("a node from the library is undone with Ctrl+Z back to the clean new project and redone with Ctrl+Y; a canvas added with the tab strip's button is undone again", async () => {
  const box = sandbox("editing-undo");
  const desktop = await Desktop.start(box);
  try {
    // File, New from the File menu: the focus is on its first entry.
    await desktop.click(reference.places.fileButton);
    await waitForLook(reference, () => desktop.grab(), "fileMenu", "no project");
    await desktop.key("Return");
    await desktop.shows({ label: "New project", status: "0 nodes", tabs: "one canvas" });
    await desktop.shoot("01-new-project");

    const canvas = reference.places.canvas;
    const entry = reference.places.library["Data Source"];
    await desktop.changing(canvas, () => desktop.click(entry, { count: 2 }), `"Data Source" on the canvas`);
    await desktop.shows({ label: "Unsaved", status: "1 nodes" });
    await desktop.shoot("02-node-added");

    // The library keeps its own keys: a click on the empty canvas first, as a person would.
    await desktop.click({ x: canvas.x + 10, y: canvas.y + 10 });
    await desktop.key("ctrl+z");
    await desktop.shows({ label: "New project", status: "0 nodes", tabs: "one canvas" });
    await desktop.shoot("03-undone");

    await desktop.key("ctrl+y");
    await desktop.shows({ label: "Unsaved", status: "1 nodes", tabs: "one canvas" });
    await desktop.shoot("04-redone");

    await desktop.click(newCanvasButton);
    await desktop.shows({ tabs: "two canvases", status: "0 nodes", label: "Unsaved" });
    await desktop.shoot("05-canvas-added");

    await desktop.key("ctrl+z");
    await desktop.shows({ tabs: "one canvas", status: "1 nodes", label: "Unsaved" });
    await desktop.shoot("06-canvas-undone");
    await desktop.close();
  } catch (error) {
    await desktop.shoot("failure").catch(() => {});
    await desktop.editor.kill();
    throw error;
  }
});
