// The drawing layer under the flow that shows the task cards as boxes while
// the canvas is zoomed out below `shapeZoom` (farShapes.ts); the style sheet
// shows it only while the flow root carries the class "far-shapes". It is
// drawn again at the start of the frame after a change to React Flow's store
// that moves the view or a node (React Flow keeps one node map and puts a new
// node list in the store when a node changes).
import { memo, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useStoreApi, type ReactFlowState } from "@xyflow/react";
import type { CardCulling } from "./cardCulling";
import { createShapeCache, drawShapes, isShapeZoom, shapeBoxes, shapeWires, type ShapeScene, type WireEnds } from "./farShapes";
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

export const FarShapeLayer = memo(function FarShapeLayer({ wires }: { wires: readonly WireEnds[] }) {
  const store = useStoreApi();
  const canvas = useRef<HTMLCanvasElement>(null);
  const latestWires = useRef(wires);
  const redraw = useRef<() => void>(() => {});

  useEffect(() => {
    const element = canvas.current;
    const context = element?.getContext("2d");
    if (!element || !context) return;
    // The boxes and curves are worked out again only when the nodes or wires change; a pan only draws them again.
    let scene: { nodes: unknown; wires: unknown; shapes: ShapeScene } | undefined;
    const cache = createShapeCache();
    let drawn: { transform: ReactFlowState["transform"]; scene: ShapeScene; width: number; height: number; ratio: number } | undefined;
    let blank = true;
    const draw = () => {
      const { transform, nodes, nodeLookup, width, height } = store.getState();
      const ratio = window.devicePixelRatio || 1;
      if (!isShapeZoom(transform[2], nodeLookup.size)) {
        if (!blank) {
          context.setTransform(1, 0, 0, 1, 0, 0);
          context.clearRect(0, 0, element.width, element.height);
          blank = true;
        }
        drawn = undefined;
        return;
      }
      const wires = latestWires.current;
      if (scene?.nodes !== nodes || scene.wires !== wires) {
        const lookup = nodeLookup as unknown as ReadonlyMap<string, SnapLookupNode>;
        scene = { nodes, wires, shapes: { ...shapeBoxes(lookup, cache), wires: shapeWires(wires, lookup, cache) } };
      }
      if (drawn && drawn.transform === transform && drawn.scene === scene.shapes && drawn.width === width && drawn.height === height && drawn.ratio === ratio) return;
      const pixels = { width: Math.round(width * ratio), height: Math.round(height * ratio) };
      if (element.width !== pixels.width) element.width = pixels.width;
      if (element.height !== pixels.height) element.height = pixels.height;
      drawShapes(context, scene.shapes, transform, pixels, ratio);
      drawn = { transform, scene: scene.shapes, width, height, ratio };
      blank = false;
    };
    // Drawn at most once a frame, at its start: a drag step changes the store several times.
    let frame = 0;
    const drawQueued = () => {
      frame = 0;
      draw();
    };
    draw();
    redraw.current = draw;
    const unsubscribe = store.subscribe(() => {
      if (frame === 0) frame = requestAnimationFrame(drawQueued);
    });
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      redraw.current = () => {};
      unsubscribe();
    };
  }, [store]);
  // New wires are drawn at once.
  useEffect(() => {
    latestWires.current = wires;
    redraw.current();
  }, [wires]);

  return <canvas ref={canvas} className="far-shapes-layer" aria-hidden="true" />;
});
