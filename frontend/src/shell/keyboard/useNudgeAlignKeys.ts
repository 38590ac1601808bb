// The arrow and align keys: a window listener in the capture phase, so it
// runs before any element (the canvas included) sees the key.
import { useEffect, useRef } from "react";
import { alignSelection, nudgeSelection, type GraphEdit } from "../../document";
import { alignKeys, isComposing, isEditableTarget, isInside, nudgeBlockedSelector, nudgeKeys } from "./keys";

export interface NudgeAlignKeyOptions {
  /** Selected nodes of the active graph (groups included, wires not). */
  selectedCount: number;
  /** More than one task node is selected. */
  canAlign: boolean;
  /** A modal of the modal set is open. */
  modalOpen: boolean;
  /** Whether a node drag or a pointer gesture runs, read when the key arrives. */
  gestureRunning: () => boolean;
  /** The recorded edit of the active canvas; each key press is an undo step of its own. */
  updateActiveGraph: (update: GraphEdit) => void;
}

/** Handles one key press; true when the key was the editor's. */
export function handleNudgeAlignKey(event: KeyboardEvent, options: NudgeAlignKeyOptions): boolean {
  if (options.selectedCount === 0) return false;
  if (event.defaultPrevented || isComposing(event)) return false;
  if (event.altKey || event.ctrlKey || event.metaKey) return false;
  if (isEditableTarget(event.target) || isInside(event.target, nudgeBlockedSelector)) return false;
  if (options.gestureRunning() || options.modalOpen) return false;

  const step = nudgeKeys.get(event.key);
  if (step) {
    const size = event.shiftKey ? 4 : 1;
    options.updateActiveGraph((graph) => nudgeSelection(graph, { x: step.x * size, y: step.y * size }));
  } else {
    const side = event.shiftKey || !options.canAlign ? undefined : alignKeys.get(event.key.toLowerCase());
    if (!side) return false;
    options.updateActiveGraph((graph) => alignSelection(graph, side));
  }
  event.preventDefault();
  event.stopPropagation();
  return true;
}

/**
 * Installs the nudge-and-align listener; it is put in anew whenever the
 * selection count, the ability to align, the modal set or the edit function
 * changes.
 */
export function useNudgeAlignKeys(options: NudgeAlignKeyOptions): void {
  const gestureRunning = useRef(options.gestureRunning);
  gestureRunning.current = options.gestureRunning;
  const { selectedCount, canAlign, modalOpen, updateActiveGraph } = options;

  useEffect(() => {
    const current: NudgeAlignKeyOptions = {
      selectedCount,
      canAlign,
      modalOpen,
      updateActiveGraph,
      gestureRunning: () => gestureRunning.current(),
    };
    const onKeyDown = (event: KeyboardEvent) => {
      handleNudgeAlignKey(event, current);
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [selectedCount, canAlign, modalOpen, updateActiveGraph]);
}
