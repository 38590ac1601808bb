// The real editor's window driven with keys and clicks where no picture of
// the page is compared: keys sent to the window, waiting until it looks
// different, a project opened through the native open dialog, and the PNG
// export's dialog opened from the file menu.
import { AutomationDriver } from "../lib/automation-driver.mjs";
import { sleep, waitFor, windowGeometry, xdotool } from "./lib.mjs";
import { confirmDialog, dialogKeys, dialogWindow } from "./native-dialog.mjs";
import { changedPixels, grabWindow, unevenPixels } from "./window-image.mjs";

/** The started editor's window, once its page has drawn the header. */
export async function drawnWindow(editor) {
  const window = await editor.window();
  const size = await windowGeometry(window);
  await waitFor(async () => unevenPixels(await grabWindow(window, size), { x: 0, y: 0, width: 200, height: 58 }) > 500, {
    what: "the page to draw its header",
  });
  return window;
}

/** Gives the window the keyboard and presses the keys, one after another. */
export async function keys(window, ...list) {
  await xdotool("windowactivate", "--sync", window).catch(() => {});
  await xdotool("windowfocus", "--sync", window);
  for (const key of list) {
    await xdotool("key", "--window", window, key);
    await sleep(200);
  }
}

/** Runs an action and waits until the window looks much different from before it (a menu or a dialog of the page opened). */
export async function changing(window, action, what) {
  const size = await windowGeometry(window);
  const before = await grabWindow(window, size);
  await action();
  await waitFor(async () => changedPixels(before, await grabWindow(window, size), { x: 0, y: 0, ...size }) > 5000, { what });
}

/** Waits until two pictures of the whole window in a row are the same: the page has drawn what it was given. */
export async function standingStill(window) {
  const size = await windowGeometry(window);
  const whole = { x: 0, y: 0, ...size };
  let last = await grabWindow(window, size);
  await waitFor(
    async () => {
      const now = await grabWindow(window, size);
      const still = changedPixels(last, now, whole) === 0;
      last = now;
      return still;
    },
    { what: "the page to stand still" },
  );
}

/**
 * Ctrl+O, the storage choice's local button, then the path typed into the
 * native open dialog titled `title`; waits until the page has the project
 * named `name` and has drawn it.
 */
export async function openProject(window, automation, path, title, name = "Plan") {
  await changing(window, () => keys(window, "ctrl+o"), "the storage choice");
  await keys(window, "Return");
  await dialogWindow(title);
  await sleep(300);
  await dialogKeys(title, "ctrl+l", { type: path });
  await confirmDialog(title);
  const driver = new AutomationDriver(automation);
  // A busy page answers without results; it is asked again.
  await waitFor(async () => (await driver.actions({ op: "project.status" })).results?.[0]?.value?.name === name, {
    what: "the opened project",
  });
  // The canvas may still be drawing the project's cards: a look for a change
  // made next (a menu opening) must not take that drawing for it.
  await standingStill(window);
}

/** The file menu's button, then its third entry from the end: the PNG export. */
export async function openExportDialog(window) {
  const { width } = await windowGeometry(window);
  await changing(
    window,
    async () => {
      await xdotool("mousemove", "--window", window, String(width - 223), "30");
      await xdotool("click", "1");
    },
    "the file menu",
  );
  await changing(window, () => keys(window, "End", "Up", "Up", "Return"), "the export dialog");
}
