// The steps of the project file tests in the real desktop editor
// (files.test.mjs, files-draft.test.mjs): the page's looks they compare the
// window with, the project files and stored values they read, and the GTK
// dialogs they answer with the keyboard.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";

import { ARTIFACTS, waitFor, windowGeometry, xdotool } from "./lib.mjs";
import { confirmDialog, dialogWindow } from "./native-dialog.mjs";
import { WINDOW } from "./desktop.mjs";
import { ScreenReference } from "./screen-reference.mjs";
import { changedPixels, grabWindow, unevenPixels } from "./window-image.mjs";

const run = promisify(execFile);

export const RECENT_KEY = "vellicor.recent-projects.v1";
export const DRAFT_KEY = "vellicor.workspace.v1";
export const SAVE_DIALOG = "Save as local project";
export const OPEN_DIALOG = "Open project";
export const NOT_JSON = "项目文件不是有效的 JSON。";

/**
 * Chromium's drawing of the editor's page with every look the project file
 * tests compare the window with.
 */
export async function openFilesReference() {
  const reference = await ScreenReference.open(WINDOW);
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
  return reference;
}

/** The stored draft: whether it was unsaved, and its project. */
export function storedDraft(values) {
  const draft = JSON.parse(values[DRAFT_KEY]);
  return { dirty: draft.dirty, project: JSON.parse(draft.contents) };
}

export const nodeTitles = (project) => project.nodes.map((node) => node.data.title).sort();

/** A project file as the editor must write it: parses, 2-space indented, no final newline; returns the project. */
export function readProjectFile(path) {
  const text = readFileSync(path, "utf8");
  const project = JSON.parse(text);
  assert.equal(text, JSON.stringify(project, null, 2), `${path} is written with 2-space indentation`);
  assert.ok(!text.endsWith("\n"), `${path} has no final newline`);
  assert.equal(project.format, "vellicor");
  return project;
}

/** Waits until the file exists and holds a project for which `check` is true. */
export async function waitForProjectFile(path, check, what) {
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

export const temporaryFiles = (folder) => readdirSync(folder).filter((name) => name.startsWith(".tmp"));

/** The GTK dialog with this title, once it is drawn. */
export async function drawnDialog(title) {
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
export async function typeIntoDialog(window, ...steps) {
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

/** Runs the steps with a started editor, which is killed if a step fails. */
export async function using(desktop, steps) {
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
export async function newProject(desktop) {
  await desktop.openFileMenu();
  await desktop.key("Return");
  await desktop.shows("label", "New project");
}

/** Ctrl+S on a project without a place: the storage choice, then the GTK save dialog, where the path is typed. */
export async function saveAsLocal(desktop, path, shotPrefix) {
  await desktop.openPageDialog("ctrl+s", "the storage choice");
  await desktop.shoot(`${shotPrefix}-storage-choice`);
  await desktop.key("Return");
  const dialog = await drawnDialog(SAVE_DIALOG);
  await screenShot(`${shotPrefix}-save-dialog`);
  await typeIntoDialog(dialog, "ctrl+a", { type: path, changes: true });
  await confirmDialog(SAVE_DIALOG);
}
