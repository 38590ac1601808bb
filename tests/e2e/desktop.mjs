// The real desktop editor in its window, driven with xdotool as a person
// would, and read by comparing regions of the window with the same page
// drawn in Chromium (screen-reference.mjs).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";

import { ARTIFACTS, Editor, sleep, waitFor, waitForReady, windowGeometry, xdotool } from "./lib.mjs";
import { standingStill } from "./editor-window.mjs";
import { describeDistances, waitForLook } from "./screen-reference.mjs";
import { changedPixels, grabWindow, shootWindow, unevenPixels } from "./window-image.mjs";

/** The window's size as the editor opens it. */
export const WINDOW = { width: 1440, height: 900 };

export class Desktop {
  constructor(editor, window, { reference, prefix }) {
    this.editor = editor;
    this.window = window;
    this.reference = reference;
    this.prefix = prefix;
  }

  /**
   * Starts `vellicor` with the sandbox's home and waits until its page has
   * drawn its header. `reference` draws what the window should show;
   * screenshots are named after `prefix`.
   */
  static async start(box, options) {
    const editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
    try {
      await waitForReady(box.automation);
      const desktop = new Desktop(editor, await editor.window(), options);
      const place = await windowGeometry(desktop.window);
      assert.deepEqual({ width: place.width, height: place.height }, WINDOW, "the window opens at its default size");
      desktop.outside = await pointOutside(place);
      await desktop.pointerAway();
      const brand = { x: 0, y: 0, width: 200, height: 58 };
      await waitFor(async () => unevenPixels(await desktop.grab(), brand) > 500, { what: "the page to draw its header" });
      await standingStill(desktop.window);
      // The new window has the keyboard, as on a desktop.
      await xdotool("windowactivate", "--sync", desktop.window).catch(() => {});
      await xdotool("windowfocus", "--sync", desktop.window);
      return desktop;
    } catch (error) {
      await editor.kill();
      throw error;
    }
  }

  /** The window's pixels now. */
  grab() {
    return grabWindow(this.window, WINDOW);
  }

  /** A picture of the window kept in the artifacts; returns its pixels. */
  async shoot(name) {
    mkdirSync(ARTIFACTS, { recursive: true });
    await this.pointerAway();
    return shootWindow(this.window, join(ARTIFACTS, `${this.prefix}-${name}.png`));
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

  /** Types at a person's pace: faster typing loses letters on a busy machine. */
  async type(text, delay = 10) {
    await xdotool("type", "--delay", String(delay), text);
  }

  /**
   * Types a date and time into WebKitGTK's date-time field, which has the
   * focus on its first part, and presses Return; while `entered` does not
   * come true, types the year again and presses Return again (three times in
   * all). The field draws the time in parts (month, day, year, hours,
   * minutes, seconds; the arrow key moves to the next part) and takes a
   * part's digits as one number only while each comes within a second of the
   * one before: on a starved machine the year's digits can come apart ("20",
   * then "32") and the form refuses the year 32, as it would a person's slip.
   * `typed` runs once the parts are typed, before Return.
   */
  async enterDateTime(parts, entered, what, typed = async () => {}) {
    for (const [index, part] of parts.entries()) {
      if (index > 0) await this.key("Right");
      await this.type(part);
    }
    await sleep(300);
    await typed();
    const year = 2;
    for (let attempt = 1; ; attempt += 1) {
      await this.key("Return");
      try {
        return await waitFor(entered, { what });
      } catch (error) {
        if (attempt === 3) throw error;
      }
      if (attempt === 1) await this.key(...Array(parts.length - 1 - year).fill("Left"));
      await this.type(parts[year]);
    }
  }

  /** Runs an action and waits until the region of the window looks different from before it. */
  async changing(region, action, what, { timeout } = {}) {
    await this.pointerAway();
    const before = await this.grab();
    await action();
    await waitFor(async () => changedPixels(before, await this.grab(), region) > 150, { interval: 20, timeout, what });
    await this.pointerAway();
  }

  /**
   * Double-clicks at a point and waits until the region of the window looks
   * different. On a slow machine the second click can reach the server after
   * the double-click time and count as a click of its own, which changes
   * nothing in the region; then the pair is sent again.
   */
  async doubleClickChanging(point, region, what) {
    for (let attempt = 1; ; attempt++) {
      try {
        return await this.changing(region, () => this.click(point, { count: 2 }), what, { timeout: 10000 });
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
  }

  /** Waits until the window shows the expected drawing of the look; returns that picture. */
  async shows(name, expected, options) {
    await this.pointerAway();
    return waitForLook(this.reference, () => this.grab(), name, expected, options);
  }

  /** Waits until the window shows each of the expected drawings at once: { look: label }. */
  async showsAll(expected, { timeout = 20000 } = {}) {
    await this.pointerAway();
    const [first, ...rest] = Object.entries(expected);
    await waitFor(
      async () => {
        const picture = await waitForLook(this.reference, () => this.grab(), ...first);
        return rest.every(([name, label]) => this.reference.closest(picture, name).label === label);
      },
      { timeout, what: `the window to show ${JSON.stringify(expected)}` },
    ).catch(async (error) => {
      const picture = await this.grab();
      const seen = Object.keys(expected).map((name) => `${name}: ${this.reference.closest(picture, name).label}`);
      error.message += ` (seen ${seen.join(", ")})`;
      throw error;
    });
  }

  /**
   * Presses a key whose second press changes nothing once the first has
   * worked (undo back to the start, redo to the end), again while the window
   * does not show its result: a key pressed while a busy window still moves
   * its focus can go nowhere.
   */
  async keyUntilShown(key, expected) {
    for (let attempt = 1; ; attempt += 1) {
      await this.key(key);
      try {
        return await this.showsAll(expected, { timeout: attempt < 3 ? 6000 : 20000 });
      } catch (error) {
        if (attempt >= 3) throw error;
      }
    }
  }

  /** Checks a picture taken once (the look must already be there). */
  showsIn(picture, name, expected) {
    const { label, rows } = this.reference.closest(picture, name);
    assert.equal(label, expected, `the ${name} shows "${expected}" (${describeDistances(rows)})`);
  }

  /** Clicks the File menu button of an editor without a project and waits for the menu; the focus is on its first entry. */
  async openFileMenu() {
    await this.click(this.reference.places.fileButton);
    await this.shows("fileMenu", "no project");
  }

  /** File, Recent projects: waits until the submenu shows the drawing `expected` of the look; the focus is on its first entry. */
  async openRecentProjects(look, expected) {
    await this.openFileMenu();
    await this.key("Down", "Down", "Right");
    return this.shows(look, expected);
  }

  /** Double-clicks a library entry and waits until the canvas shows something new. */
  async addNode(title) {
    const entry = this.reference.places.library[title];
    await this.doubleClickChanging(entry, this.reference.places.canvas, `"${title}" on the canvas`);
  }

  /** Types a new name into the header's project name field. */
  async rename(name) {
    await this.click(this.reference.places.projectName);
    await this.key("ctrl+a");
    await this.type(name, 60);
    // Letters typed into the name field have gone missing on a busy machine
    // (the field then shows the name cut short); the name is typed again if
    // the field does not show it.
    await this.pointerAway();
    const shown = await waitForLook(this.reference, () => this.grab(), "name", name, { timeout: 5000 }).catch(() => null);
    if (shown) return;
    await this.click(this.reference.places.projectName);
    await this.key("ctrl+a");
    await this.type(name, 60);
    await this.shows("name", name);
  }

  /** A key that opens a dialog of the page (the storage choice, the unsaved changes question). */
  async openPageDialog(key, what) {
    await this.changing(this.reference.places.dialog, () => this.key(key), what);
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
