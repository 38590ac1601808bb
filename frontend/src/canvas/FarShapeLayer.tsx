// The drawing layer under the flow that shows the task cards as boxes while
// the canvas is zoomed out below `shapeZoom` (farShapes.ts); the style sheet
// shows it only while the flow root carries the class "far-shapes". It is
// drawn again at the start of the frame after a change to React Flow's store
// that moves the view or a node (React Flow keeps one node map and puts a new
// node list in the store when a node changes; a drag at shape zoom moves
// nodes in that map without a new list and without telling the store, only
// those subscribed to the map's moves, see flowInternals.ts). It is two
// drawings, one over the other (shapeScene.ts): the nodes a drag moves, with
// their wires, on the upper one, drawn again on each step, and every other
// node and wire on the lower one, left as it is until the view moves or the
// drag ends. The upper drawing is only as large as what it shows and placed
// over it, so a drag step has the browser paint again only that part of the
// pane.
import { memo, useContext, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useStoreApi, type ReactFlowState } from "@xyflow/react";
import type { CardCulling } from "./cardCulling";
import { drawShapes, scenePixels, type ShapeScene, type WireEnds } from "./farShapes";
import { lookupRevision, subscribeLookup, type FlowStore } from "./flowInternals";
import { createShapeScenes, type SceneUpdate } from "./shapeScene";
import { CardCullingContext } from "./sketchCard";
import type { SnapLookupNode } from "./snapRecord";

/** How many wires React Flow mounts or lets go of in one frame while the canvas switches between shapes and cards. */
export const wireBatch = 2500;

/**
 * The wires for React Flow to draw: none while the culling draws the cards
 * as shapes (the layer draws the wires then), every one otherwise. A switch
 * mounts or lets go of them a batch a frame, so no frame waits on thousands
 * of wires; while every card is to be built whole (the PNG export) they are
 * all there at once. When React Flow only mounts the wires near the view
 * (`nearOnly`) the switch is made at once: the few it holds at the zoom of
 * the switch cost less than the wires a batch would mount over the view
 * zoomed out.
 */
export function useFlowWires<T>(culling: CardCulling, wires: T[], nearOnly = false): T[] {
  const mode = useSyncExternalStore(culling.subscribeMode, culling.cardMode, culling.cardMode);
  // How many of the wires are drawn; "all" follows the wires as they come.
  const [shown, setShown] = useState<number | "all">(mode === "shapes" ? 0 : "all");
  let count = shown === "all" ? wires.length : Math.min(shown, wires.length);
  if (nearOnly) count = mode === "shapes" ? 0 : wires.length;
  if (mode === "whole") count = wires.length;
  const target = mode === "shapes" ? 0 : wires.length;
  useEffect(() => {
    if (mode === "whole" || (mode === "cards" && shown === "all")) {
      if (shown !== "all") setShown("all");
      return;
    }
    if (nearOnly) {
      // Kept in step, so a batch starts from here when every wire is mounted again.
      const now = mode === "shapes" ? 0 : "all";
      if (shown !== now) setShown(now);
      return;
    }
    if (shown === target) return;
    const frame = requestAnimationFrame(() =>
      setShown((current) => {
        const now = current === "all" ? wires.length : current;
        if (now < target) return now + wireBatch >= target ? "all" : now + wireBatch;
        return Math.max(target, now - wireBatch);
      }),
    );
    return () => cancelAnimationFrame(frame);
  }, [mode, shown, target, wires.length, nearOnly]);
  return useMemo(() => (count >= wires.length ? wires : wires.slice(0, count)), [wires, count]);
}

/** One drawing of the layer: its element, its context and what it shows. */
interface Drawing {
  element: HTMLCanvasElement;
  context: CanvasRenderingContext2D;
  shown: ShapeScene | undefined;
}

// Drawn on the processor. Where the page itself is painted on the processor
// (the desktop web view without a GPU), a canvas drawn through OpenGL costs
// the frame in which it first shows its drawing, the one in which the cards
// become boxes, several hundred milliseconds, and each pan after it more than
// the drawing itself.
function drawingOf(element: HTMLCanvasElement | null): Drawing | undefined {
  const context = element?.getContext("2d", { willReadFrequently: true });
  return element && context ? { element, context, shown: undefined } : undefined;
}

/** Empties the drawing, unless it is empty. */
function blank(drawing: Drawing) {
  if (drawing.shown === undefined) return;
  drawing.context.setTransform(1, 0, 0, 1, 0, 0);
  drawing.context.clearRect(0, 0, drawing.element.width, drawing.element.height);
  drawing.shown = undefined;
}

/** Sizes the drawing's element to `pixels` device pixels, placed at `x`, `y` in the pane (CSS pixels). */
function place(element: HTMLCanvasElement, x: number, y: number, pixels: { width: number; height: number }, ratio: number) {
  if (element.width !== pixels.width) element.width = pixels.width;
  if (element.height !== pixels.height) element.height = pixels.height;
  const { style } = element;
  const width = `${pixels.width / ratio}px`;
  const height = `${pixels.height / ratio}px`;
  const transform = `translate(${x}px, ${y}px)`;
  if (style.width !== width) style.width = width;
  if (style.height !== height) style.height = height;
  if (style.transform !== transform) style.transform = transform;
}

/** The upper drawing is placed and sized by its own drawing code, from the pane's top left corner. */
const fittedLayer = { inset: "0 auto auto 0", width: 1, height: 1 } as const;

/**
 * `dragging` tells whether a drag is under way: the nodes it moves are drawn
 * apart from the others until it ends. `hovered` is the wire under the
 * pointer, drawn stronger.
 */
export const FarShapeLayer = memo(function FarShapeLayer({ wires, dragging, hovered }: { wires: readonly WireEnds[]; dragging: () => boolean; hovered?: string }) {
  const store = useStoreApi();
  const culling = useContext(CardCullingContext);
  const latestDragging = useRef(dragging);
  latestDragging.current = dragging;
  const stillCanvas = useRef<HTMLCanvasElement>(null);
  const movingCanvas = useRef<HTMLCanvasElement>(null);
  const latestWires = useRef(wires);
  const latestHovered = useRef(hovered);
  const redraw = useRef<() => void>(() => {});

  useEffect(() => {
    const still = drawingOf(stillCanvas.current);
    const moving = drawingOf(movingCanvas.current);
    if (!still || !moving) return;
    // The scenes are worked out again only when the nodes or wires change; a
    // pan only draws them again, and a drag step only the moving one.
    const scenes = createShapeScenes();
    let current: { nodes: unknown; moves: number; wires: unknown; scenes: SceneUpdate } | undefined;
    let view: { transform: ReactFlowState["transform"]; width: number; height: number; ratio: number; hovered: string | undefined } | undefined;
    const isEmpty = (scene: ShapeScene) => scene.frames.length === 0 && scene.cards.length === 0 && scene.wires.length === 0;
    /** Draws the scene over the whole pane. */
    const paint = (drawing: Drawing, scene: ShapeScene, pixels: { width: number; height: number }, transform: ReactFlowState["transform"], ratio: number) => {
      const { element, context } = drawing;
      if (element.width !== pixels.width) element.width = pixels.width;
      if (element.height !== pixels.height) element.height = pixels.height;
      const empty = isEmpty(scene);
      if (empty) blank(drawing);
      else drawShapes(context, scene, transform, pixels, ratio, latestHovered.current);
      drawing.shown = empty ? undefined : scene;
    };
    /** Draws the scene on a drawing as large as the part of the pane it covers, placed there (one empty pixel when it covers none). */
    const paintFitted = (drawing: Drawing, scene: ShapeScene, pixels: { width: number; height: number }, transform: ReactFlowState["transform"], ratio: number) => {
      const covers = isEmpty(scene) ? undefined : scenePixels(scene, transform, pixels, ratio);
      const { element, context } = drawing;
      if (!covers) {
        place(element, 0, 0, { width: 1, height: 1 }, ratio);
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.clearRect(0, 0, 1, 1);
        drawing.shown = undefined;
        return;
      }
      place(element, covers.x / ratio, covers.y / ratio, covers, ratio);
      const [x, y, zoom] = transform;
      drawShapes(context, scene, [x - covers.x / ratio, y - covers.y / ratio, zoom], covers, ratio, latestHovered.current);
      drawing.shown = scene;
    };
    const draw = () => {
      const { transform, nodeLookup, width, height } = store.getState();
      const { list: nodes, moves, moved: movedIds } = lookupRevision(store as unknown as FlowStore);
      const ratio = window.devicePixelRatio || 1;
      // The culling tells when the cards are shapes (also ahead of the zoom, on a fit's way there).
      if (culling.cardMode() !== "shapes") {
        blank(still);
        blank(moving);
        view = undefined;
        return;
      }
      const wires = latestWires.current;
      if (!current || current.nodes !== nodes || current.moves !== moves || current.wires !== wires) {
        // Nodes moved in the lookup under the same list: only they can have changed.
        const only = current?.nodes === nodes ? movedIds : undefined;
        const lookup = nodeLookup as unknown as ReadonlyMap<string, SnapLookupNode>;
        current = { nodes, moves, wires, scenes: scenes.update(lookup, wires, latestDragging.current(), only) };
      }
      const hovered = latestHovered.current;
      const moved = !view || view.transform !== transform || view.width !== width || view.height !== height || view.ratio !== ratio || view.hovered !== hovered;
      const pixels = { width: Math.round(width * ratio), height: Math.round(height * ratio) };
      if (moved || still.shown !== current.scenes.still) paint(still, current.scenes.still, pixels, transform, ratio);
      if (moved || moving.shown !== current.scenes.moving) paintFitted(moving, current.scenes.moving, pixels, transform, ratio);
      view = { transform, width, height, ratio, hovered };
    };
    // Drawn at most once a frame, at its start: a drag step changes the store several times.
    let frame = 0;
    const drawQueued = () => {
      frame = 0;
      draw();
    };
    draw();
    redraw.current = draw;
    const queue = () => {
      if (frame === 0) frame = requestAnimationFrame(drawQueued);
    };
    const unsubscribe = store.subscribe(queue);
    const unsubscribeMoves = subscribeLookup(store as unknown as FlowStore, queue);
    const unsubscribeMode = culling.subscribeMode(queue);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      redraw.current = () => {};
      unsubscribe();
      unsubscribeMoves();
      unsubscribeMode();
    };
  }, [store, culling]);
  // New wires, and a wire coming under the pointer or leaving it, are drawn at once.
  useEffect(() => {
    latestWires.current = wires;
    latestHovered.current = hovered;
    redraw.current();
  }, [wires, hovered]);

  return (
    <>
      <canvas ref={stillCanvas} className="far-shapes-layer" aria-hidden="true" />
      <canvas ref={movingCanvas} className="far-shapes-layer" style={fittedLayer} aria-hidden="true" />
    </>
  );
});
