// What the desktop window should show, drawn by the same built page in
// Chromium at the window's size: where the header, the library entries and
// the dialogs are, and how a label, a notice or a menu looks in each state
// that a test expects. The web view lays the page out with the same style
// sheet and fonts, so a region of the window can be told apart by comparing
// it with these drawings, slightly blurred (the two engines smooth glyphs a
// little differently): it is the closest of the drawings of its look.
import { join } from "node:path";

import { ROOT, launch, serve } from "../browser/lib.mjs";
import { waitFor } from "./lib.mjs";
import { distance, readPng, softGrey } from "./window-image.mjs";

/** The page believes that it runs in the host; each command answers what `__hostReplies` holds for it. */
function fakeHost() {
  window.__VELLICOR_DESKTOP__ = true;
  // The library answers as the editor's empty library folder does.
  window.__hostReplies = { library_list: { value: { folders: [], files: [], errors: [] } } };
  window.__VELLICOR_HOST__ = {
    windowLabel: "main",
    invoke: async (command) => {
      const reply = window.__hostReplies[command];
      if (reply && "error" in reply) throw reply.error;
      return reply ? reply.value : null;
    },
  };
}

/**
 * Run in the reference page (`page.evaluate(memoryLibrary)`): its host keeps
 * a library in memory (`window.__libraryFiles`, `window.__libraryFolders`)
 * and records what it was asked to write (`window.__libraryWrites`).
 */
export function memoryLibrary() {
  const files = new Map();
  const folders = new Set();
  window.__libraryWrites = [];
  const addFolder = (path) => {
    const parts = path.split("/");
    for (let index = 1; index <= parts.length; index += 1) folders.add(parts.slice(0, index).join("/"));
  };
  const host = window.__VELLICOR_HOST__;
  const invoke = host.invoke;
  window.__libraryFiles = files;
  window.__libraryFolders = folders;
  host.invoke = async (command, args) => {
    if (command === "library_list") {
      return { errors: [], files: [...files].map(([path, contents]) => ({ contents, path })), folders: [...folders] };
    }
    if (command !== "library_edit") return invoke(command, args);
    window.__libraryWrites.push(args);
    if (args.action === "folder") addFolder(args.path);
    else if (args.action === "write") files.set(args.path, args.contents);
    else if (args.action === "replace") {
      files.delete(args.path);
      files.set(args.destination, args.contents);
    } else throw "未知的节点库操作。";
    return null;
  };
}

/**
 * Closes the reference page's notices through their close buttons, at once:
 * a notice's own timer may take it any moment on a busy machine, and a
 * click waiting for a button that went would wait out its whole timeout.
 */
export async function closeNotices(page) {
  await page.locator(".toast").evaluateAll((toasts) => toasts.forEach((toast) => toast.querySelector("button")?.click()));
  await page.locator(".toast").waitFor({ state: "detached" });
}

/** The middle of a box, in whole pixels. */
export const centre = (box) => ({ x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) });
/** A box grown by `pad` pixels on every side (not past the top left), in whole pixels. */
export const grown = (box, pad) => ({
  x: Math.max(0, Math.floor(box.x) - pad),
  y: Math.max(0, Math.floor(box.y) - pad),
  width: Math.ceil(box.width) + 2 * pad,
  height: Math.ceil(box.height) + 2 * pad,
});

export class ScreenReference {
  constructor(server, browser, page, size) {
    this.server = server;
    this.browser = browser;
    this.page = page;
    this.size = size;
    /** Looks by name: { region, drawings: Map(label, soft grey region) }. */
    this.looks = new Map();
  }

  /** Opens the built page at the window's content size, with no project, as the desktop starts. */
  static async open(size) {
    const server = await serve(join(ROOT, "frontend/dist"));
    const browser = await launch();
    try {
      const reference = new ScreenReference(server, browser, await ScreenReference.newPage(browser, server, size), size);
      await reference.measure();
      return reference;
    } catch (error) {
      await browser.close();
      await server.close();
      throw error;
    }
  }

  static async newPage(browser, server, viewport) {
    const context = await browser.newContext({ viewport, locale: "en-US" });
    await context.addInitScript(fakeHost);
    const page = await context.newPage();
    await page.goto(server.url);
    await page.getByRole("button", { name: "File menu" }).waitFor();
    return page;
  }

  async close() {
    await this.browser.close();
    await this.server.close();
  }

  /** Keeps the page's `region` as the drawing `label` of the look `name`; the first drawing sets the region. */
  async keep(name, label, region = undefined, page = this.page) {
    let look = this.looks.get(name);
    if (!look) {
      look = { region, drawings: new Map() };
      this.looks.set(name, look);
    }
    await page.mouse.move(0, this.size.height - 1);
    const picture = readPng(await page.screenshot({ clip: look.region }));
    look.drawings.set(label, softGrey(picture, { x: 0, y: 0, width: picture.width, height: picture.height }));
  }

  /** Where things are, on the page without a project and with a new one. */
  async measure() {
    const { page } = this;
    const fileButton = page.getByRole("button", { name: "File menu" });
    this.places = { fileButton: centre(await fileButton.boundingBox()) };
    // The File menu open and closed, without a project (Save and Save as disabled) and with one.
    const menu = page.getByRole("menu");
    await fileButton.click();
    await this.keep("fileMenu", "no project", grown(await menu.boundingBox(), 0));
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    await this.keep("fileMenu", "closed");
    await fileButton.click();
    await page.getByRole("menuitem", { name: /^New/ }).click();
    await page.locator(".project-state").waitFor();
    await fileButton.click();
    await this.keep("fileMenu", "project");
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    const name = page.locator(".project-name");
    this.places.projectName = centre(await name.boundingBox());
    this.places.canvas = grown(await page.locator(".react-flow__pane").boundingBox(), -40);
    this.places.fitButton = centre(await page.locator(".fit-view").boundingBox());
    this.places.library = {};
    for (const entry of await page.locator(".template-item").all()) {
      const title = (await entry.getAttribute("aria-label")).replace(/^Node template: /, "");
      this.places.library[title] = centre(await entry.boundingBox());
    }
    // The storage choice of Save as, as Ctrl+S opens it for a project without a place.
    await name.click();
    await page.keyboard.press("Control+s");
    const dialog = page.getByRole("dialog");
    await dialog.waitFor();
    this.places.dialog = grown(await dialog.boundingBox(), 0);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    const label = await page.locator(".project-state").boundingBox();
    this.regions = {
      label: { x: Math.floor(label.x) - 4, y: Math.floor(label.y) - 4, width: 140, height: Math.ceil(label.height) + 8 },
      name: grown(await name.boundingBox(), -2),
    };
  }

  /** Drawings of the project name field holding each of the names ("" shows its placeholder). */
  async keepNames(names) {
    const name = this.page.locator(".project-name");
    for (const text of names) {
      await name.fill(text);
      await name.blur();
      await this.keep("name", text, this.regions.name);
    }
  }

  /** Drawings of the state label beside the name; "Unsaved" is drawn as unsaved changes are. */
  async keepLabels(labels) {
    for (const text of labels) {
      await this.page.evaluate((text) => {
        const state = document.querySelector(".project-state");
        state.className = text === "Unsaved" ? "project-state unsaved" : "project-state";
        state.querySelector(".project-state-text").textContent = text;
      }, text);
      await this.keep("label", text, this.regions.label);
    }
  }

  /**
   * Drawings of the notice after File, Open of a local file whose host command
   * answered as given: { label: { error } or { value } }, on a clean document.
   */
  async keepOpenNotices(notices) {
    const { page } = this;
    for (const [label, reply] of Object.entries(notices)) {
      await page.evaluate((reply) => (window.__hostReplies.open_project = reply), reply);
      await page.keyboard.press("Control+o");
      await page.getByRole("dialog").waitFor();
      await page.keyboard.press("Enter");
      const toast = page.locator(".toast");
      await toast.waitFor();
      await this.keep("notice", label, this.looks.get("notice")?.region ?? grown(await toast.boundingBox(), 3));
      await closeNotices(page);
    }
  }

  /**
   * Drawings of the File menu's recent projects submenu without a project,
   * one per set of stored values (the recent list and the draft), which the
   * menu reads each time it opens.
   */
  async keepRecentMenus(name, storages) {
    this.emptyPage ??= await ScreenReference.newPage(this.browser, this.server, this.size);
    const page = this.emptyPage;
    for (const [label, storage] of Object.entries(storages)) {
      await page.evaluate((values) => {
        localStorage.clear();
        for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
      }, storage);
      await page.getByRole("button", { name: "File menu" }).click();
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowRight");
      const submenu = page.getByRole("menu").nth(1);
      await submenu.waitFor();
      await this.keep(name, label, this.looks.get(name)?.region ?? grown(await submenu.boundingBox(), 2), page);
      await page.keyboard.press("Escape");
      await page.keyboard.press("Escape");
      await page.getByRole("menu").waitFor({ state: "detached" });
    }
  }

  /**
   * Drawings of the middle of the window: the question "Discard unsaved
   * changes?" (asked here by File, New over a renamed new project), and the
   * empty stage of an editor without a project.
   */
  async keepDiscardQuestion(name) {
    const page = await ScreenReference.newPage(this.browser, this.server, this.size);
    try {
      const fileButton = page.getByRole("button", { name: "File menu" });
      await fileButton.click();
      await page.getByRole("menuitem", { name: /^New/ }).click();
      await page.locator(".project-name").fill("Changed");
      await fileButton.click();
      await page.getByRole("menuitem", { name: /^New/ }).click();
      const dialog = page.getByRole("dialog", { name: "Discard unsaved changes?" });
      await dialog.waitFor();
      await this.keep(name, "discard question", grown(await dialog.boundingBox(), 0), page);
    } finally {
      await page.context().close();
    }
    this.emptyPage ??= await ScreenReference.newPage(this.browser, this.server, this.size);
    await this.emptyPage.evaluate(() => localStorage.clear());
    await this.keep(name, "no question", undefined, this.emptyPage);
  }

  /** The drawing `label` of the look `name` (its region already set) as the page shows it without a project. */
  async keepWithoutProject(name, label = "no project") {
    this.emptyPage ??= await ScreenReference.newPage(this.browser, this.server, this.size);
    await this.emptyPage.evaluate(() => localStorage.clear());
    await this.keep(name, label, undefined, this.emptyPage);
  }

  /** How far the look's region of a window picture is from each of its drawings, closest first. */
  closest(picture, name) {
    const look = this.looks.get(name);
    const mine = softGrey(picture, look.region);
    const rows = [...look.drawings].map(([label, drawing]) => ({ label, distance: distance(mine, drawing) }));
    rows.sort((a, b) => a.distance - b.distance);
    return { label: rows[0].label, rows };
  }

  region(name) {
    return this.looks.get(name).region;
  }
}

/** Formats the distances for a message. */
export const describeDistances = (rows) => rows.map((row) => `${row.label}: ${row.distance.toFixed(4)}`).join(", ");

/** Waits until the window shows the drawing `expected` of the look; returns that picture. */
export async function waitForLook(reference, grab, name, expected, { timeout = 20000 } = {}) {
  let last = null;
  try {
    return await waitFor(
      async () => {
        const picture = await grab();
        last = reference.closest(picture, name);
        return last.label === expected ? picture : null;
      },
      { timeout, interval: 50, what: `the ${name} "${expected}"` },
    );
  } catch (error) {
    if (last) error.message += ` (closest: ${describeDistances(last.rows)})`;
    throw error;
  }
}
