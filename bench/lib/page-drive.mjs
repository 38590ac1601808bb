// What the pages that drive themselves in the desktop web view's engine
// (which cannot be driven from outside) share: pointer, mouse and key events
// sent to the element under a point or to the focused element as the
// browser would send them, the times of the page's frames, waiting a frame
// at a time, and opening a project file through File, Open. The benchmarks'
// servers serve it at /__bench/page-drive.mjs, next to /__bench/view-probes.mjs.
import { viewTransform } from "/__bench/view-probes.mjs";

export const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Every animation frame's time, from the module's start on. */
export const frames = [];
(function count(time) {
  frames.push(time ?? performance.now());
  requestAnimationFrame(count);
})();

/** The longest time the page went without a frame since `from` (page time, ms), up to now. */
export function longestGapSince(from) {
  let longest = 0;
  let last = from;
  for (const time of frames) {
    if (time < from) continue;
    longest = Math.max(longest, time - last);
    last = time;
  }
  return Math.max(longest, performance.now() - last);
}

/** Waits, a frame at a time, until `ready()` holds; fails after `ms`. */
export async function until(ready, what, ms = 600000) {
  const end = performance.now() + ms;
  while (!ready()) {
    if (performance.now() > end) throw new Error(`gave up waiting for ${what}`);
    await frame();
  }
}

/** Waits until the view has stayed where it is for three frames in a row. */
export async function settle() {
  let last = viewTransform();
  for (let still = 0; still < 3; ) {
    await frame();
    const now = viewTransform();
    still = now === last ? still + 1 : 0;
    last = now;
  }
}

/** A pointer and a mouse event at a client point, sent to the element under it. */
export function send(type, point, button, buttons) {
  const target = document.elementFromPoint(point.x, point.y) ?? document.body;
  const init = { bubbles: true, cancelable: true, composed: true, view: window, clientX: point.x, clientY: point.y, button, buttons };
  target.dispatchEvent(new PointerEvent(`pointer${type}`, { ...init, pointerId: 1, pointerType: "mouse", isPrimary: true }));
  target.dispatchEvent(new MouseEvent(`mouse${type}`, init));
}

/** A click on an element, at `point` (client coordinates) or else at its middle. */
export function click(element, point) {
  const box = element.getBoundingClientRect();
  const at = point ?? { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  const init = { bubbles: true, cancelable: true, composed: true, view: window, clientX: at.x, clientY: at.y, button: 0 };
  element.dispatchEvent(new PointerEvent("pointerdown", { ...init, buttons: 1, pointerId: 1, pointerType: "mouse", isPrimary: true }));
  element.dispatchEvent(new MouseEvent("mousedown", { ...init, buttons: 1 }));
  element.dispatchEvent(new PointerEvent("pointerup", { ...init, buttons: 0, pointerId: 1, pointerType: "mouse", isPrimary: true }));
  element.dispatchEvent(new MouseEvent("mouseup", { ...init, buttons: 0 }));
  if (point) element.dispatchEvent(new MouseEvent("click", { ...init, detail: 1 }));
  else element.click();
}

/** A key press with Ctrl (and Shift), sent to the focused element. */
export function press(key, { shift = false } = {}) {
  const target = document.activeElement ?? document.body;
  const init = { key: shift ? key.toUpperCase() : key, code: `Key${key.toUpperCase()}`, ctrlKey: true, shiftKey: shift, bubbles: true, cancelable: true, composed: true };
  target.dispatchEvent(new KeyboardEvent("keydown", init));
  target.dispatchEvent(new KeyboardEvent("keyup", init));
}

/** The button whose text or label is `name`. */
export const button = (name) => [...document.querySelectorAll("button")].find((element) => element.textContent.trim() === name || element.getAttribute("aria-label") === name);

/**
 * Presses Ctrl+O and clicks "Open local project" with `file` ready to be
 * picked: where the page has no open picker (as in WebKit) it opens the file
 * through its file input, whose dialog this picks the file in as the user
 * would. Resolves with the page time of the click and how the file was
 * opened ("file input" or "picker") once the click is sent; `beforeClick`
 * runs right before it.
 */
export async function openFile(file, beforeClick = () => {}) {
  const input = document.querySelector('input[type="file"].hidden-file');
  const opened = { through: "picker" };
  input.addEventListener(
    "click",
    (event) => {
      event.preventDefault();
      opened.through = "file input";
      setTimeout(() => {
        const transfer = new DataTransfer();
        transfer.items.add(file);
        input.files = transfer.files;
        input.dispatchEvent(new Event("input", { bubbles: true }));
        input.dispatchEvent(new Event("change", { bubbles: true }));
      }, 0);
    },
    { capture: true },
  );
  press("o");
  await until(() => button("Open local project"), "the open choice", 20000);
  beforeClick();
  opened.start = performance.now();
  click(button("Open local project"));
  return opened;
}
