// One size observer for every table grid on the canvas. The browser reports
// the grids whose size changed once per frame, after its own layout, so their
// sizes are read without forcing a layout per grid, and every grid that
// changed renders again in one pass before that frame is painted.
import { flushSync } from "react-dom";

type Listener = () => void;

const listeners = new Map<Element, Listener>();
let observer: ResizeObserver | undefined;

function sizesChanged(entries: ResizeObserverEntry[]) {
  flushSync(() => {
    for (const entry of entries) listeners.get(entry.target)?.();
  });
}

/** Calls `listener` when the element's size changes, first once it has been laid out; returns the stop. */
export function watchTableViewSize(element: Element, listener: Listener): () => void {
  if (typeof ResizeObserver === "undefined") return () => undefined;
  observer ??= new ResizeObserver(sizesChanged);
  listeners.set(element, listener);
  observer.observe(element);
  return () => {
    listeners.delete(element);
    observer?.unobserve(element);
  };
}
