// One size observer for every table grid on the canvas. The browser reports
// the grids whose size changed once per frame, after its own layout, so their
// sizes are read without forcing a layout per grid. Grids seen for the first
// time render again in one pass before that frame is painted, so a new table
// never shows an empty frame; later changes render as any other update.
import { flushSync } from "react-dom";

type Listener = () => void;

const listeners = new Map<Element, Listener>();
const sized = new WeakSet<Element>();
let observer: ResizeObserver | undefined;

function sizesChanged(entries: ResizeObserverEntry[]) {
  const first: Listener[] = [];
  for (const entry of entries) {
    const listener = listeners.get(entry.target);
    if (!listener) continue;
    if (sized.has(entry.target)) listener();
    else {
      sized.add(entry.target);
      first.push(listener);
    }
  }
  if (first.length > 0) flushSync(() => first.forEach((listener) => listener()));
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
