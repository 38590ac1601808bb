// What a key press means for the editor: the nudge and align keys, the
// modifier rule, and which targets keep their keys to themselves.
import type { AlignSide, Point } from "../../document";

/** Unit steps of the arrow keys in canvas units (y grows downwards). */
export const nudgeKeys: ReadonlyMap<string, Point> = new Map([
  ["ArrowLeft", { x: -1, y: 0 }],
  ["ArrowRight", { x: 1, y: 0 }],
  ["ArrowUp", { x: 0, y: -1 }],
  ["ArrowDown", { x: 0, y: 1 }],
]);

/** Align keys, compared in lower case so that Caps Lock makes no difference. */
export const alignKeys: ReadonlyMap<string, AlignSide> = new Map([
  ["l", "left"],
  ["r", "right"],
  ["t", "top"],
  ["b", "bottom"],
]);

const textInputTypes = new Set(["", "text", "search", "number", "url", "email", "password"]);

function asElement(target: EventTarget | null): Element | null {
  return target instanceof Element ? target : null;
}

/** An input, text area or select, or content-editable. */
export function isEditableTarget(target: EventTarget | null): boolean {
  const element = asElement(target);
  if (!element) return false;
  if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement) return true;
  return element instanceof HTMLElement && element.isContentEditable;
}

/** Where typed text goes: content-editable, a text area, or a text-like input (not checkboxes, ranges or buttons). */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  const element = asElement(target);
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return textInputTypes.has((element.getAttribute("type") ?? "").toLowerCase());
  return element instanceof HTMLElement && element.isContentEditable;
}

/** The target is, or lies inside, an element matching the selector. */
export function isInside(target: EventTarget | null, selector: string): boolean {
  return asElement(target)?.closest(selector) != null;
}

/** Ctrl or Meta, without Alt. */
export function isModKey(event: Pick<KeyboardEvent, "ctrlKey" | "metaKey" | "altKey">): boolean {
  return (event.ctrlKey || event.metaKey) && !event.altKey;
}

/** A key that belongs to an input method's composition. */
export function isComposing(event: Pick<KeyboardEvent, "isComposing" | "keyCode">): boolean {
  return event.isComposing || event.keyCode === 229;
}

/** Panels whose keys never reach the editor's commands. */
export const ownKeysSelector = ".canvas-search, .library, .inspector-resize";

/** Where the arrow and align keys mean something else (menus, search, tracks, library, width handle). */
export const nudgeBlockedSelector = `[role="menu"], [aria-haspopup="menu"], ${ownKeysSelector}, .table-track`;
