// The wires of a React Flow surface are drawn clipped to a region around the
// view. The browser gives the surface's moving layer (the viewport, once
// anything inside it has a layer of its own, as a table that scrolls does)
// a backing store as large as everything drawn in it, and a wire runs to
// wherever its far node lies: without the clip that layer held 170 to 280
// MiB in the benchmarks' projects (bench/README.md), all of it made again
// whenever the layer is. The region is the view grown by a share of its
// size on every side; it is worked out again, before the frame that moved
// the view is drawn, when the view has moved or zoomed out past it (or
// zoomed in far, where a smaller region serves), so whatever the clip hides
// lies outside the view.
import { grow, viewRect, type ViewRect } from "./cardCulling";
import { flowRoot, flowView, type FlowStore } from "./flowInternals";

/** Share of the view's size the region reaches beyond each of its edges. */
export const wireClipMargin = 0.3;

/** The class the flow root carries while its wires are clipped. */
export const wireClipClass = "wires-clipped";

export interface WireClip {
  rect: ViewRect;
  zoom: number;
}

const contains = (outer: ViewRect, inner: ViewRect) =>
  inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;

/**
 * The region for a pane of the given size under the transform: `current`
 * while it still holds the view grown by a third of the margin and the zoom
 * has not grown past twice its own, else the view grown by the margin, in
 * whole flow units. None for a pane without a size.
 */
export function wireClipFor(current: WireClip | undefined, transform: readonly [number, number, number], width: number, height: number): WireClip | undefined {
  if (width <= 0 || height <= 0) return undefined;
  const view = viewRect(transform, width, height);
  const zoom = transform[2];
  if (current && contains(current.rect, grow(view, wireClipMargin / 3)) && zoom <= current.zoom * 2) return current;
  const region = grow(view, wireClipMargin);
  const x = Math.floor(region.x);
  const y = Math.floor(region.y);
  return { rect: { x, y, width: Math.ceil(region.x + region.width) - x, height: Math.ceil(region.y + region.height) - y }, zoom };
}

/** Clips the flow's wires to the region around its view as the view moves; gives the function that stops it. */
export function clipWiresToView(store: FlowStore): () => void {
  let clip: WireClip | undefined;
  let root: HTMLElement | undefined;
  const unclip = () => {
    if (!root) return;
    root.classList.remove(wireClipClass);
    for (const name of ["--wire-clip-x", "--wire-clip-y", "--wire-clip-width", "--wire-clip-height"]) root.style.removeProperty(name);
    root = undefined;
  };
  const follow = () => {
    const element = flowRoot(store);
    if (element !== root) {
      unclip();
      clip = undefined;
    }
    const { transform, width, height } = flowView(store);
    const next = element ? wireClipFor(clip, transform, width, height) : undefined;
    if (next === clip) return;
    clip = next;
    if (!element || !next) {
      unclip();
      return;
    }
    root = element;
    const { x, y, width: across, height: down } = next.rect;
    element.style.setProperty("--wire-clip-x", `${x}px`);
    element.style.setProperty("--wire-clip-y", `${y}px`);
    element.style.setProperty("--wire-clip-width", `${across}px`);
    element.style.setProperty("--wire-clip-height", `${down}px`);
    element.classList.add(wireClipClass);
  };
  follow();
  const unsubscribe = store.subscribe(follow);
  return () => {
    unsubscribe();
    unclip();
  };
}
