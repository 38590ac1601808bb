// Where things are on screen: the stage's size, the view centre in canvas
// coordinates, and whether a box on the canvas sits too close to the edges.
import type { Point, Size } from "../../document";
import type { AppRefs } from "./context";

/** Without a canvas the view centre is taken as this point. */
export const viewCentreFallback: Point = { x: 30, y: 80 };

/** How close an added node may come to the stage's edges before the view follows it, in pixels. */
export const revealMargins = { left: 14, right: 14, top: 54, bottom: 36 } as const;

export function stageSize(refs: Pick<AppRefs, "stage">): Size | undefined {
  const stage = refs.stage.current;
  if (!stage) return undefined;
  return { width: stage.clientWidth, height: stage.clientHeight };
}

/** The stage's centre in canvas coordinates, or nothing without a canvas. */
export function viewCentre(refs: Pick<AppRefs, "stage" | "canvas">): Point | undefined {
  const instance = refs.canvas.current;
  const stage = refs.stage.current;
  if (!instance || !stage) return undefined;
  const box = stage.getBoundingClientRect();
  return instance.screenToFlowPosition({ x: box.left + box.width / 2, y: box.top + box.height / 2 });
}

/** The top-left corner that centres a box of that size in the view: (30, 80) without a canvas. */
export function placeAtViewCenter(refs: Pick<AppRefs, "stage" | "canvas">, width: number, height: number): Point {
  const centre = viewCentre(refs);
  if (!centre) return { ...viewCentreFallback };
  return { x: Math.round(centre.x - width / 2), y: Math.round(centre.y - height / 2) };
}

/** Whether a box in canvas units comes closer to the stage's edges than the reveal margins. */
export function isNearStageEdge(box: Point & Size, viewport: { x: number; y: number; zoom: number }, stage: Size): boolean {
  const left = box.x * viewport.zoom + viewport.x;
  const top = box.y * viewport.zoom + viewport.y;
  const right = left + box.width * viewport.zoom;
  const bottom = top + box.height * viewport.zoom;
  return (
    left < revealMargins.left ||
    right > stage.width - revealMargins.right ||
    top < revealMargins.top ||
    bottom > stage.height - revealMargins.bottom
  );
}
