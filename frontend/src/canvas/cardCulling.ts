// Cards far outside the view cost as little as the canvas can make them
// while every node stays in the page. A far card the view has not come near
// yet is built as a sketch: an empty element whose node the style sheet keeps
// out of the layout, while React Flow draws its wires from the size and
// sockets the canvas works out from its data, so React, the style sheet, the layout and
// React Flow's measuring spend nothing on it beyond its node. Every far
// node's element also carries the attribute "data-far", once React Flow has
// measured the node. A far io card or Dot is marked "gone": the style sheet
// takes it out of the layout, so the browser keeps nothing of it to style,
// lay out, paint or pass over when it seeks the element under the pointer
// (React Flow keeps the size and sockets it measured, ignores the empty size
// it is told of meanwhile, and measures the card again when it comes back).
// Any other far card is only hidden and its contents skipped, so it keeps its
// box and a table or text scrolled inside keeps its place.
//
// Until the view is known, and nodes to work it out over, every card starts
// as a sketch, so a large graph builds only the cards near the view in full;
// a card, once built, stays built (it is only hidden while far), so zooming
// out over the whole graph builds the rest once, not every time. The far set
// is worked out again at once when the view has moved or zoomed well past
// the region it was worked out for, before that frame is drawn, and on the
// next frame after the set of nodes changed; a drag step or a plain store
// update costs nothing here. The node elements are marked once React Flow
// has measured every node, in the same frame that shows them, so the page is
// styled once.
//
// Zoomed out below `shapeZoom` the cards of a large canvas are shapes
// (farShapes.ts; the canvas view is large from `shapeNodes.enter` nodes on
// until it holds fewer than `shapeNodes.leave`): the flow
// root carries the class "far-shapes", and every task card is far and marked
// so but the few nearest the pointer (nearCards.ts), which are built in full;
// nothing else is built however much of the graph the view shows. Those few are worked out again when the pointer has moved a little
// over the flow with no button held (a pan moves the flow with the pointer,
// a drag holds a button), and after the set of nodes changed. A fit that
// heads for shape zoom makes the cards shapes before its first frame and
// keeps them so until the view rests, so no frame on the way builds a card;
// the cards near the pointer come with the pointer's first move after it.
import { isShapeCanvas, isShapeZoom, nearestCards, pointerCards, pointerSlack } from "./farShapes";
import { clientToFlow, flowRoot, flowView, nodeLookup, type FlowStore } from "./flowInternals";
import { createNearCards, setMark } from "./nearCards";
import { lookupRect, type SnapLookupNode } from "./snapRecord";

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

/** Whether the rectangles share some area (touching edges do not). */
export function overlaps(a: ViewRect, b: ViewRect): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

function contains(outer: ViewRect, inner: ViewRect): boolean {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

/** The task nodes lying wholly outside the kept region, except the one given (the node holding the focus). */
export function farNodeIds(lookup: ReadonlyMap<string, SnapLookupNode>, kept: ViewRect, except?: string): Set<string> {
  const far = new Set<string>();
  for (const node of lookup.values()) {
    if (node.type !== "task" || node.id === except) continue;
    if (!overlaps(lookupRect(node), kept)) far.add(node.id);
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

/** Whether React Flow has measured the node: its size and its sockets. */
function isMeasured(node: SnapLookupNode): boolean {
  return !!node.measured?.width && !!node.measured.height && !!(node.internals as { handleBounds?: unknown }).handleBounds;
}

/** Whether React Flow has measured every shown node (its size and its sockets). */
export function everyMeasured(lookup: ReadonlyMap<string, SnapLookupNode>): boolean {
  for (const node of lookup.values()) {
    if (!node.hidden && !isMeasured(node)) return false;
  }
  return true;
}

/** The kinds of card taken out of the layout while far: nothing inside them keeps a place of its own. */
const goneKinds: ReadonlySet<unknown> = new Set(["io", "dot"]);

/** The mark for a node: none when near (or not yet measured, so React Flow can measure it), "gone" or "" (hidden) when far. */
export function farMark(node: SnapLookupNode | undefined, far: ReadonlySet<string>): "gone" | "" | null {
  if (!node || !far.has(node.id) || !isMeasured(node)) return null;
  return goneKinds.has((node.data as { kind?: unknown } | undefined)?.kind) ? "gone" : "";
}

/**
 * Sets or clears the marks on the node elements under the flow root; tells
 * whether a far node still waits to be measured before it is marked.
 */
function applyMarks(root: HTMLElement, far: ReadonlySet<string>, lookup: ReadonlyMap<string, SnapLookupNode>): boolean {
  let waiting = false;
  for (const element of root.querySelectorAll<HTMLElement>(".react-flow__node")) {
    const id = element.dataset.id;
    const node = id === undefined ? undefined : lookup.get(id);
    const mark = farMark(node, far);
    if (mark === null && node && far.has(node.id)) waiting = true;
    setMark(element, mark);
  }
  return waiting;
}

function focusedNodeId(): string | undefined {
  return document.activeElement?.closest(".react-flow__node")?.getAttribute("data-id") ?? undefined;
}

export interface CardCulling {
  /** Whether the node's card is drawn as a sketch: until the view first comes near it (every card, until the view is known). */
  isSketch: (id: string) => boolean;
  /** Calls the listener when the node's card is to be built in full. */
  subscribe: (id: string, listener: () => void) => () => void;
  /** Follows the view of the flow; the returned function stops following it and draws every card. */
  follow: (store: FlowStore) => () => void;
  /** Works the far set out again on the next frame (after the set of nodes changed). */
  refresh: () => void;
  /**
   * Builds every card in full and shows it until the returned function is
   * called (for a copy of the whole canvas); then the far set follows the
   * view again.
   */
  pause: () => () => void;
  /**
   * Stops following the view and draws the cards as cards, not shapes,
   * leaving the far ones hidden and the sketches unbuilt: the hold builds
   * the sketched cards a few at a time (for a copy of the whole canvas taken
   * over several tasks) until it is released; then the far set follows the
   * view again.
   */
  hold: () => CullingHold;
  /**
   * How the cards are drawn now: "shapes" (zoomed out far enough), "cards",
   * or "whole" while paused or held (every card built in full, at once or
   * a few at a time).
   */
  cardMode: () => CardMode;
  /** Calls the listener when the cards' mode changes. */
  subscribeMode: (listener: () => void) => () => void;
  /**
   * Tells that the view is about to move on its own to this zoom (a fit).
   * When the cards are to be shapes there, they become shapes at once and
   * stay so until the view rests, so the frames on the way build no card.
   */
  headFor: (zoom: number) => void;
}

export type CardMode = "shapes" | "cards" | "whole";

export interface CullingHold {
  /** Builds up to `count` sketched cards in full; tells how many sketches are left. */
  build: (count: number) => number;
  release: () => void;
}

/** A culling that draws every card: for views shown outside a canvas. */
export const noCulling: CardCulling = {
  isSketch: () => false,
  subscribe: () => () => {},
  follow: () => () => {},
  refresh: () => {},
  pause: () => () => {},
  hold: () => ({ build: () => 0, release: () => {} }),
  cardMode: () => "cards",
  subscribeMode: () => () => {},
  headFor: () => {},
};

export function createCardCulling(): CardCulling {
  // Undefined until the view is known: every card is far.
  let far: ReadonlySet<string> | undefined;
  // Cards built in full while far: they came near before, or were added since the view was known.
  const built = new Set<string>();
  const listeners = new Map<string, Set<() => void>>();
  let store: FlowStore | undefined;
  let kept: { rect: ViewRect; zoom: number } | undefined;
  let marked = false;
  let frame = 0;
  // Whether a far node waits to be measured before it is marked.
  let waiting = false;
  // While above 0 every card is near: nothing is sketched or marked.
  let paused = 0;
  // Whether the cards became shapes ahead of the view, which is on its way to shape zoom.
  let ahead = false;
  // Whether the canvas is large enough for shapes: it becomes so and stops
  // being so at node counts well apart (farShapes.ts), so one node added or
  // removed leaves the drawing as it is.
  let large = false;
  /** Whether the cards are shapes at this zoom, with the canvas's nodes as the flow holds them now. */
  const shapesAt = (flow: FlowStore, zoom: number) => {
    large = isShapeCanvas(nodeLookup(flow).size, large);
    return large && isShapeZoom(zoom);
  };

  const isSketch = (id: string) => far === undefined || (far.has(id) && !built.has(id));
  /** Builds the node's card in full, once. */
  const build = (id: string) => {
    if (!isSketch(id)) return;
    built.add(id);
    const set = listeners.get(id);
    if (set) for (const listener of [...set]) listener();
  };
  /** Builds in full every sketched card that the far set no longer holds; a card built in full stays so. */
  const setFar = (next: ReadonlySet<string>, hold = false) => {
    const coming: string[] = [];
    for (const id of listeners.keys()) {
      if (!isSketch(id)) built.add(id);
      else if (!next.has(id)) coming.push(id);
    }
    if (hold && coming.length > 0) {
      // The view is zooming out: the sketches it reaches are built once it rests.
      const held = new Set(next);
      for (const id of coming) held.add(id);
      far = held;
      settle();
      return;
    }
    far = next;
    for (const id of coming) {
      built.add(id);
      const set = listeners.get(id);
      if (set) for (const listener of [...set]) listener();
    }
  };

  // While the cards are shapes: the flow root (false while they are not), the flow point the near cards
  // were worked out for, and the pointer's last client point over the flow.
  let shapes: HTMLElement | undefined | false = false;
  let nearAt: { x: number; y: number } | undefined;
  let pointer: { x: number; y: number } | undefined;
  const near = createNearCards();
  const modeListeners = new Set<() => void>();
  const tellMode = () => {
    for (const listener of [...modeListeners]) listener();
  };

  /** Builds in full the cards nearest the pointer (or the middle of the view) and gives them their elements back. */
  const placeNear = (flow: FlowStore) => {
    const root = flowRoot(flow);
    const { transform, width, height } = flowView(flow);
    const [x, y, zoom] = transform;
    const point = (pointer && clientToFlow(flow, pointer)) ?? { x: (width / 2 - x) / zoom, y: (height / 2 - y) / zoom };
    nearAt = point;
    const lookup = nodeLookup(flow);
    const ids = nearestCards(lookup, point, pointerCards);
    const focused = focusedNodeId();
    if (focused !== undefined && lookup.has(focused)) ids.push(focused);
    for (const id of ids) build(id);
    if (root) near.show(root, ids, (id) => farMark(lookup.get(id), far ?? new Set()));
    return ids;
  };

  /** Makes the cards shapes; the cards near the pointer are built unless the view is only on its way (`near` false). */
  const enterShapes = (flow: FlowStore, near = true) => {
    if (shapes === false) {
      shapes = flowRoot(flow);
      kept = undefined;
      waiting = false;
      shapes?.classList.add("far-shapes");
      shapes?.addEventListener("pointermove", onPointerMove, { capture: true, passive: true });
      tellMode();
    }
    // Every task card is far but those placed near below; a card built in full stays so.
    const every = new Set<string>();
    nodeLookup(flow).forEach((node) => {
      if (node.type === "task") every.add(node.id);
    });
    setFar(every);
    const ids = near ? placeNear(flow) : [];
    // Every other card gets its far mark (most have it already).
    const root = flowRoot(flow);
    if (root) {
      for (const id of ids) every.delete(id);
      applyMarks(root, every, nodeLookup(flow));
    }
  };

  const leaveShapes = () => {
    ahead = false;
    if (shapes === false) return;
    shapes?.classList.remove("far-shapes");
    shapes?.removeEventListener("pointermove", onPointerMove, { capture: true });
    shapes = false;
    nearAt = undefined;
    pointer = undefined;
    near.clear();
    tellMode();
  };

  const onPointerMove = (event: PointerEvent) => {
    pointer = { x: event.clientX, y: event.clientY };
    if (!shapes || !store || event.buttons !== 0 || paused > 0 || ahead) return;
    const point = clientToFlow(store, pointer);
    const zoom = flowView(store).transform[2];
    if (point && nearAt && Math.hypot(point.x - nearAt.x, point.y - nearAt.y) * zoom < pointerSlack) return;
    placeNear(store);
  };

  const mark = (flow: FlowStore) => {
    if (paused > 0 || shapes !== false) return;
    const root = flowRoot(flow);
    if (!root || !far) return;
    if (!marked && !everyMeasured(nodeLookup(flow))) return;
    marked = true;
    waiting = applyMarks(root, far, nodeLookup(flow));
  };

  const refresh = () => {
    if (frame !== 0 || !store || paused > 0) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      if (store) update(store);
    });
  };

  // Waits for a frame in which the view did not move, then builds what the view reached.
  let settleFrame = 0;
  const settle = () => {
    if (settleFrame !== 0 || !store) return;
    const from = flowView(store).transform;
    settleFrame = requestAnimationFrame(() => {
      settleFrame = 0;
      if (!store) return;
      if (flowView(store).transform === from) update(store);
      else settle();
    });
  };

  // Ends the shapes made ahead of the view once it rests: a whole frame
  // passed with the view where it was (a frame's own move may come after this
  // check in the same frame). Short of shape zoom the cards come back.
  let restFrame = 0;
  const awaitRest = () => {
    if (restFrame !== 0) return;
    let last: unknown;
    const check = () => {
      restFrame = 0;
      if (!store || !ahead) return;
      const now = flowView(store).transform;
      if (now !== last) {
        last = now;
        restFrame = requestAnimationFrame(check);
      } else if (shapesAt(store, now[2])) {
        // At shape zoom the pointer still rests where the fit was asked for:
        // the cards near it are built once it moves over the flow.
        ahead = false;
      } else update(store);
    };
    restFrame = requestAnimationFrame(check);
  };

  /** Works the far set out for the view; while the view zooms out (`moving`) no sketch is built yet. */
  const update = (flow: FlowStore, moving = false) => {
    if (paused > 0) return;
    ahead = false;
    const { transform, width, height } = flowView(flow);
    // A view worked out over no nodes would build every card that comes: it waits for the nodes.
    if (width === 0 || height === 0 || nodeLookup(flow).size === 0) return;
    if (shapesAt(flow, transform[2])) {
      enterShapes(flow);
      return;
    }
    leaveShapes();
    const rect = grow(viewRect(transform, width, height), keptMargin);
    kept = { rect, zoom: transform[2] };
    setFar(farNodeIds(nodeLookup(flow), rect, focusedNodeId()), moving);
    mark(flow);
  };

  /** Stops following the view and leaves the shapes; the returned function follows it again. */
  const hold = () => {
    paused += 1;
    if (paused === 1) {
      if (frame !== 0) cancelAnimationFrame(frame);
      frame = 0;
      kept = undefined;
      leaveShapes();
      tellMode();
    }
    let released = false;
    return () => {
      if (released) return;
      released = true;
      paused -= 1;
      if (paused === 0) {
        if (store) update(store);
        tellMode();
      }
    };
  };

  return {
    isSketch,
    subscribe: (id, listener) => {
      let set = listeners.get(id);
      if (!set) listeners.set(id, (set = new Set()));
      set.add(listener);
      return () => {
        set.delete(listener);
        if (set.size === 0 && listeners.get(id) === set) listeners.delete(id);
      };
    },
    follow: (flow) => {
      store = flow;
      let seen: unknown[] = [];
      const unsubscribe = flow.subscribe(() => {
        const { transform, width, height } = flowView(flow);
        if (transform !== seen[0] || width !== seen[1] || height !== seen[2]) {
          const before = seen[0] as typeof transform | undefined;
          seen = [transform, width, height];
          const zoom = transform[2];
          const shapeZoomNow = shapesAt(flow, zoom);
          if (ahead) {
            // Shapes until the view rests; cards come back if it rests short of shape zoom.
            awaitRest();
            return;
          }
          const stale = shapes !== false ? !shapeZoomNow : shapeZoomNow || !(kept && marksServe(kept.rect, kept.zoom, viewRect(transform, width, height), zoom));
          if (width > 0 && height > 0 && stale) {
            update(flow, before !== undefined && zoom < before[2]);
            return;
          }
        } else if (far === undefined && !ahead && width > 0 && height > 0 && nodeLookup(flow).size > 0) {
          // The first nodes of a surface whose view was known before them.
          update(flow);
          return;
        }
        if (!marked) mark(flow);
        else if (waiting) refresh();
      });
      update(flow);
      return () => {
        unsubscribe();
        leaveShapes();
        if (frame !== 0) cancelAnimationFrame(frame);
        if (settleFrame !== 0) cancelAnimationFrame(settleFrame);
        if (restFrame !== 0) cancelAnimationFrame(restFrame);
        frame = 0;
        settleFrame = 0;
        restFrame = 0;
        store = undefined;
        kept = undefined;
        marked = false;
        const root = flowRoot(flow);
        if (root) waiting = applyMarks(root, new Set(), nodeLookup(flow));
        setFar(new Set());
      };
    },
    refresh,
    cardMode: () => (paused > 0 ? "whole" : shapes !== false ? "shapes" : "cards"),
    subscribeMode: (listener) => {
      modeListeners.add(listener);
      return () => modeListeners.delete(listener);
    },
    headFor: (zoom) => {
      if (!store || paused > 0 || shapes !== false) return;
      const { width, height } = flowView(store);
      if (width === 0 || height === 0 || !shapesAt(store, zoom)) return;
      enterShapes(store, false);
      ahead = true;
    },
    pause: () => {
      const release = hold();
      // Every card near and built in full, at once.
      const root = store && flowRoot(store);
      if (store && root) waiting = applyMarks(root, new Set(), nodeLookup(store));
      setFar(new Set());
      return release;
    },
    hold: () => {
      const release = hold();
      return {
        build: (count) => {
          // Before the view is known every card is a sketch: each is then built as its turn comes.
          far ??= new Set(listeners.keys());
          let left = 0;
          for (const id of [...listeners.keys()]) {
            if (!isSketch(id)) continue;
            if (count > 0) {
              build(id);
              count -= 1;
            } else left += 1;
          }
          return left;
        },
        release,
      };
    },
  };
}
