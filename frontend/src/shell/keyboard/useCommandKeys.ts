// The editor's key commands: one window listener in the bubble phase, put in
// anew with the current state on every render of the root component.
import { useEffect } from "react";
import { isComposing, isEditableTarget, isInside, isModKey, isTextEntryTarget, ownKeysSelector } from "./keys";

export type HistoryStep = "undo" | "redo";
export type KeyFileCommand = "save" | "save-as" | "open";
export type PanelName = "library" | "inspector";

export interface CommandKeyOptions {
  hasProject: boolean;
  busy: boolean;
  /** A modal of the modal set is open. */
  modalOpen: boolean;
  searchOpen: boolean;
  panel: PanelName | null;
  fullScreen: boolean;
  /** A canvas is shown. */
  hasActiveLocation: boolean;
  /** At least one node or wire is selected. */
  canFocusSelection: boolean;
  /** Something deletable is selected. */
  canDelete: boolean;
  /** Whether the clipboard holds a cut, read when the key arrives. */
  clipboardHoldsCut: () => boolean;
  /** Whether a node drag or a pointer gesture runs, read when the key arrives. */
  gestureRunning: () => boolean;
  openSearch: () => void;
  closeSearch: () => void;
  /** Empties the clipboard and removes the notice. */
  dropCut: () => void;
  closePanel: () => void;
  setFullScreen: (on: boolean) => void;
  focusSelection: () => void;
  stepHistory: (direction: HistoryStep) => void;
  /** Copy (or cut); false when there was nothing to copy. */
  copySelection: (cut: boolean) => boolean;
  /** Paste; false when there was nothing to paste. */
  pasteClipboard: () => boolean;
  groupSelection: () => void;
  packSelection: () => void;
  runFileCommand: (id: KeyFileCommand) => void;
  deleteSelection: () => void;
}

/** Handles one key press in the order of the editor's key commands. */
export function handleCommandKey(event: KeyboardEvent, options: CommandKeyOptions): void {
  if (event.defaultPrevented || isComposing(event) || options.modalOpen) return;
  const target = event.target;
  if (isInside(target, '[role="menu"]')) return;

  const free = !isEditableTarget(target) && !isInside(target, ownKeysSelector) && !options.gestureRunning();
  const mod = isModKey(event);
  const key = event.key.toLowerCase();

  // Select-all belongs to where text is typed; elsewhere it would mark the page itself.
  if (mod && key === "a") {
    if (!isTextEntryTarget(target)) event.preventDefault();
    return;
  }

  if (mod && !event.shiftKey && key === "f") {
    event.preventDefault();
    if (options.hasProject) options.openSearch();
    return;
  }

  if (event.key === "Escape") {
    if (options.searchOpen) {
      event.preventDefault();
      options.closeSearch();
    } else if (options.clipboardHoldsCut()) {
      options.dropCut();
    } else if (options.panel !== null) {
      options.closePanel();
    } else if (options.fullScreen) {
      options.setFullScreen(false);
    }
    return;
  }

  if (key === "f" && !event.ctrlKey && !event.metaKey && !event.altKey && !event.shiftKey) {
    if (free && options.canFocusSelection) {
      event.preventDefault();
      if (!event.repeat) options.focusSelection();
    }
    return;
  }

  if (mod && !event.shiftKey && (key === "z" || key === "y")) {
    if (!isTextEntryTarget(target) && !isInside(target, ownKeysSelector)) {
      event.preventDefault();
      options.stepHistory(key === "z" ? "undo" : "redo");
    }
    return;
  }

  if (mod && (key === "c" || key === "x" || key === "v")) {
    if (!free) return;
    if (event.repeat) {
      event.preventDefault();
      return;
    }
    const handled = key === "v" ? options.pasteClipboard() : options.copySelection(key === "x");
    if (handled) event.preventDefault();
    return;
  }

  if (mod && !event.shiftKey && (key === "g" || key === "p")) {
    if (!free || !options.hasActiveLocation) return;
    event.preventDefault();
    if (options.busy || event.repeat) return;
    if (key === "g") options.groupSelection();
    else options.packSelection();
    return;
  }

  if (mod && key === "s") {
    event.preventDefault();
    if (!options.busy) options.runFileCommand(event.shiftKey ? "save-as" : "save");
    return;
  }

  if (mod && key === "o") {
    event.preventDefault();
    if (!options.busy) options.runFileCommand("open");
    return;
  }

  if (event.key === "Delete" && free && options.canDelete) {
    event.preventDefault();
    options.deleteSelection();
  }
}

/** Installs the command listener with the options of this render. */
export function useCommandKeys(options: CommandKeyOptions): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => handleCommandKey(event, options);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  });
}
