// One undo step per pointer gesture on a frame's resize handle, a table
// track or a range input: a press starts the gesture with a fresh edit
// group, the release of that pointer (or the window losing focus) ends it.
import { useEffect, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import type { EditGroup } from "../../document";

export interface PointerGesture {
  pointer: number;
  group: EditGroup;
}

export const gestureTargets = '.frame-resize-handle, .table-track, input[type="range"]';

/** Starts a gesture for a primary press on a gesture target while none runs. */
export function startPointerGesture(gesture: RefObject<PointerGesture | null>, event: ReactPointerEvent<HTMLElement>): void {
  if (event.button !== 0 || gesture.current) return;
  const target = event.target instanceof Element ? event.target : null;
  if (!target?.closest(gestureTargets)) return;
  gesture.current = { pointer: event.pointerId, group: {} };
}

/** Ends the gesture when its pointer is released or cancelled, and any gesture when the window loses focus. */
export function usePointerGestureReset(gesture: RefObject<PointerGesture | null>): void {
  useEffect(() => {
    const onRelease = (event: PointerEvent) => {
      if (gesture.current?.pointer === event.pointerId) gesture.current = null;
    };
    const onBlur = () => {
      gesture.current = null;
    };
    window.addEventListener("pointerup", onRelease, true);
    window.addEventListener("pointercancel", onRelease, true);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("pointerup", onRelease, true);
      window.removeEventListener("pointercancel", onRelease, true);
      window.removeEventListener("blur", onBlur);
    };
  }, [gesture]);
}
