// The GTK file dialogs of the desktop tests, driven like a person would: the
// dialog is found by its title, gets the keyboard, and keys are pressed.
//
// Keys go through the X server's keyboard (XTEST) to the focused dialog, never
// to a window named by its id: xdotool sends a key to a named window through
// XTEST while that window has the focus and by a message to the window once
// it has lost it. A key that closes the dialog on its press (Escape, Return)
// would then be released by a message to a window that is gone: X answers
// BadWindow, and the key stays down in the server, repeating into the next
// window that takes the focus (the next dialog closes as soon as it shows).
import { sleep, waitFor, xdotool } from "./lib.mjs";

const gone = (error) => /BadWindow/.test(error.message);

/** The id of the visible window titled exactly `title`, or null. */
async function shownWindow(title) {
  try {
    return (await xdotool("search", "--onlyvisible", "--name", `^${title}$`)).split("\n").filter(Boolean).pop() ?? null;
  } catch {
    return null;
  }
}

/** The id of the visible window titled exactly `title` (a native dialog), once there is one. */
export function dialogWindow(title) {
  return waitFor(() => shownWindow(title), { what: `the dialog "${title}"` });
}

/** Whether a window titled exactly `title` is visible now. */
export async function isDialogShown(title) {
  return (await shownWindow(title)) !== null;
}

/** Gives the window the keyboard (openbox activates it, X focuses it). */
async function focus(window) {
  await xdotool("windowactivate", "--sync", window).catch(() => {});
  await xdotool("windowfocus", "--sync", window);
}

/**
 * Gives the dialog titled `title` the keyboard and sends it the keys: key
 * names ("ctrl+a", "Escape") or { type: text }.
 */
export async function dialogKeys(title, ...keys) {
  const window = await dialogWindow(title);
  await focus(window);
  for (const key of keys) {
    if (key.type) await xdotool("type", "--delay", "5", key.type);
    else await xdotool("key", key);
    await sleep(150);
  }
}

/**
 * Presses Return in the dialog titled `title` until it closes: right after
 * typing, GTK's file chooser sometimes still completes the typed path and
 * lets a Return pass; a person then presses it again. A dialog that closes
 * just before Return is pressed again can no longer take the focus (X answers
 * BadWindow): it is closed, and nothing is pressed. Returns when (the
 * `performance.now()` time) the Return that closed the dialog was pressed.
 */
export async function confirmDialog(title) {
  let window = await dialogWindow(title);
  let pressed;
  for (let attempt = 1; ; attempt++) {
    try {
      await focus(window);
      const before = performance.now();
      await xdotool("key", "Return");
      pressed = before;
    } catch (error) {
      if (attempt === 1 || !gone(error) || (await isDialogShown(title))) throw error;
      return pressed;
    }
    try {
      await waitFor(async () => !(await isDialogShown(title)), { timeout: 4000, what: `the dialog "${title}" to close` });
      return pressed;
    } catch (error) {
      if (attempt === 3) throw error;
      window = (await shownWindow(title)) ?? window;
    }
  }
}
