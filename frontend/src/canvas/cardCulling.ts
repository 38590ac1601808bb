// Cards far outside the view are neither laid out nor painted: their node
// element carries the attribute "data-far" and the style sheet hides it and
// skips the card's contents, while the card keeps its box (its intrinsic size
// is the size it last had) and every node stays in the page. The marks are worked
// out again only when the view has moved or zoomed well past the region
// they were worked out for, and after the set of nodes changed, so a drag
// step or a plain store update costs nothing here.
import { flowRoot, flowView, nodeLookup, type FlowStore } from "./flowInternals";
import { rectAt, type SnapLookupNode } from "./snapRecord";

export interface ViewRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Cards within this share of the view's size beyond each of its edges are
 * kept drawn. The marks are renewed before the frame that moved the view is
 * drawn, so the margin only has to be wide enough to spare most view moves
 * the renewal; every card drawn costs the browser time on each frame.
 */
export const keptMargin = 0.1;

/** The region of the flow shown in a pane of the given size under the transform. */
export function viewRect(transform: readonly [number, number, number], width: number, height: number): ViewRect {
  const [x, y, zoom] = transform;
  return { x: -x / zoom, y: -y / zoom, width: width / zoom, height: height / zoom };
}

/** The rectangle grown by the share of its size on every side. */
export function grow(rect: ViewRect, share: number): ViewRect {
  const dx = rect.width * share;
  const dy = rect.height * share;
  return { x: rect.x - dx, y: rect.y - dy, width: rect.width + 2 * dx, height: rect.height + 2 * dy };
}

function overlaps(a: ViewRect, b: ViewRect): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

function contains(outer: ViewRect, inner: ViewRect): boolean {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

/** The task nodes lying wholly outside the kept region. */
export function farNodeIds(lookup: ReadonlyMap<string, SnapLookupNode>, kept: ViewRect): Set<string> {
  const far = new Set<string>();
  for (const node of lookup.values()) {
    if (node.type !== "task") continue;
    const at = node.internals.positionAbsolute;
    if (!overlaps(rectAt(node, at.x, at.y), kept)) far.add(node.id);
  }
  return far;
}

/**
 * Whether marks worked out for `kept` at zoom `keptZoom` still serve the
 * view: the view, grown by half the margin, lies inside the kept region and
 * the zoom has not grown by more than half since.
 */
export function marksServe(kept: ViewRect, keptZoom: number, view: ViewRect, zoom: number): boolean {
  return contains(kept, grow(view, keptMargin / 2)) && zoom <= keptZoom * 1.5;
}

interface Marked {
  kept: ViewRect;
  zoom: number;
}

/** Sets or clears the marks on the node elements under the flow root; the node holding the focus is always drawn. */
function applyMarks(root: HTMLElement, far: ReadonlySet<string>): void {
  const focused = document.activeElement?.closest(".react-flow__node")?.getAttribute("data-id");
  for (const element of root.querySelectorAll<HTMLElement>(".react-flow__node")) {
    const id = element.dataset.id;
    const mark = id !== undefined && id !== focused && far.has(id);
    if (element.hasAttribute("data-far") !== mark) element.toggleAttribute("data-far", mark);
  }
}

export interface CardCulling {
  /** Works the marks out again on the next frame (after the set of nodes changed). */
  refresh: () => void;
  /** Stops following the view and draws every card. */
  dispose: () => void;
}

/** Follows the view of the flow and keeps the marks of far cards up to date. */
export function followView(store: FlowStore): CardCulling {
  let marked: Marked | undefined;
  let frame = 0;
  let seen: unknown[] = [];

  const update = () => {
    frame = 0;
    const root = flowRoot(store);
    const { transform, width, height } = flowView(store);
    if (!root || width === 0 || height === 0) return;
    const kept = grow(viewRect(transform, width, height), keptMargin);
    applyMarks(root, farNodeIds(nodeLookup(store), kept));
    marked = { kept, zoom: transform[2] };
  };
  const schedule = () => {
    if (frame === 0) frame = requestAnimationFrame(update);
  };
  const unsubscribe = store.subscribe(() => {
    const { transform, width, height } = flowView(store);
    if (transform === seen[0] && width === seen[1] && height === seen[2]) return;
    seen = [transform, width, height];
    if (marked && width > 0 && height > 0 && marksServe(marked.kept, marked.zoom, viewRect(transform, width, height), transform[2])) return;
    schedule();
  });
  schedule();

  return {
    refresh: schedule,
    dispose: () => {
      unsubscribe();
      if (frame !== 0) cancelAnimationFrame(frame);
      const root = flowRoot(store);
      if (root) applyMarks(root, new Set());
    },
  };
}
