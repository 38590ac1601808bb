// Cards drawn as shapes: zoomed out below `shapeZoom` a card is a few pixels
// across, so the canvas draws every frame, wire and task card as plain boxes
// and curves on a drawing layer under the flow. Only the few cards nearest
// the pointer (the ones it can press, hover or drag) are shown as cards;
// frames keep their elements unseen, with a heading that can be pressed;
// React Flow draws no wires meanwhile.
import { ConnectionMode, getEdgePosition, type InternalNodeBase } from "@xyflow/system";
import { rectAt, type SnapLookupNode } from "./snapRecord";

/** Below this zoom the cards are drawn as shapes. */
export const shapeZoom = 0.3;

/**
 * How many nodes a canvas has at least before its cards become shapes: a
 * smaller canvas draws its cards cheaply enough at any zoom, and keeps its
 * cards and wires as they are everywhere.
 */
export const shapeNodes = 300;

/** How many cards nearest the pointer keep their element while the cards are shapes. */
export const pointerCards = 40;

/** How far (in screen pixels) the pointer moves before the cards nearest it are worked out again. */
export const pointerSlack = 16;

/** Whether the cards of a canvas of this many nodes are drawn as shapes at this zoom. */
export function isShapeZoom(zoom: number, nodes: number): boolean {
  return zoom < shapeZoom && nodes >= shapeNodes;
}

/** The distance from a point to a rectangle (0 inside it). */
function distanceTo(rect: { x: number; y: number; width: number; height: number }, point: { x: number; y: number }): number {
  const dx = Math.max(rect.x - point.x, 0, point.x - rect.x - rect.width);
  const dy = Math.max(rect.y - point.y, 0, point.y - rect.y - rect.height);
  return Math.hypot(dx, dy);
}

/**
 * The ids of the (at most `count`) shown task nodes nearest the point, in
 * flow units; the nodes under the point come first, the topmost (the last
 * drawn) before the others.
 */
export function nearestCards(lookup: ReadonlyMap<string, SnapLookupNode>, point: { x: number; y: number }, count: number): string[] {
  if (count <= 0) return [];
  // Kept sorted by distance, nearest first; a node drawn later wins a tie (it lies on top).
  const ids: string[] = [];
  const distances: number[] = [];
  lookup.forEach((node) => {
    if (node.type !== "task" || node.hidden) return;
    const at = node.internals.positionAbsolute;
    const distance = distanceTo(rectAt(node, at.x, at.y), point);
    if (ids.length === count && distance > distances[count - 1]) return;
    let index = ids.length;
    while (index > 0 && distances[index - 1] >= distance) index -= 1;
    ids.splice(index, 0, node.id);
    distances.splice(index, 0, distance);
    if (ids.length > count) {
      ids.pop();
      distances.pop();
    }
  });
  return ids;
}

export interface ShapeBox {
  /** The node's id. */
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
  color: string;
  selected: boolean;
}

export interface ShapeWire {
  source: { x: number; y: number; position: string };
  target: { x: number; y: number; position: string };
  color: string;
}

/** What the layer draws, in flow units and in drawing order within each list. */
export interface ShapeScene {
  frames: ShapeBox[];
  cards: ShapeBox[];
  wires: ShapeWire[];
}

/** The box of a frame or task node. */
export function shapeBox(node: SnapLookupNode): ShapeBox {
  const at = node.internals.positionAbsolute;
  const rect = rectAt(node, at.x, at.y);
  const color = (node.data as { color?: unknown } | undefined)?.color;
  return { id: node.id, ...rect, color: typeof color === "string" ? color : "#9ba9bf", selected: node.selected === true };
}

/** Whether two boxes are drawn alike. */
export function sameBox(a: ShapeBox, b: ShapeBox): boolean {
  return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height && a.color === b.color && a.selected === b.selected;
}

/** The frames and task cards to draw as boxes (the shown ones, in the flow's order). */
export function shapeBoxes(lookup: ReadonlyMap<string, SnapLookupNode>): Pick<ShapeScene, "frames" | "cards"> {
  const frames: ShapeBox[] = [];
  const cards: ShapeBox[] = [];
  lookup.forEach((node) => {
    if (node.hidden) return;
    if (node.type === "task") cards.push(shapeBox(node));
    else if (node.type === "frame") frames.push(shapeBox(node));
  });
  return { frames, cards };
}

/** What the layer needs of a shown wire. */
export interface WireEnds {
  id: string;
  source: string;
  target: string;
  sourceHandle?: string | null;
  targetHandle?: string | null;
  hidden?: boolean;
  style?: { stroke?: string };
}

/** The wire's curve between its nodes; none when React Flow cannot place its ends. */
export function wireShape(wire: WireEnds, sourceNode: SnapLookupNode, targetNode: SnapLookupNode): ShapeWire | undefined {
  const ends = getEdgePosition({
    id: wire.id,
    sourceNode: sourceNode as unknown as InternalNodeBase,
    targetNode: targetNode as unknown as InternalNodeBase,
    sourceHandle: wire.sourceHandle ?? null,
    targetHandle: wire.targetHandle ?? null,
    connectionMode: ConnectionMode.Strict,
  });
  if (!ends) return undefined;
  return {
    source: { x: ends.sourceX, y: ends.sourceY, position: ends.sourcePosition },
    target: { x: ends.targetX, y: ends.targetY, position: ends.targetPosition },
    color: wire.style?.stroke ?? "#9ba9bf",
  };
}

/** The shown wires between shown nodes, with their ends where React Flow puts them. */
export function shapeWires(wires: readonly WireEnds[], lookup: ReadonlyMap<string, SnapLookupNode>): ShapeWire[] {
  const result: ShapeWire[] = [];
  for (const wire of wires) {
    const ends = shownEnds(wire, lookup);
    const shape = ends && wireShape(wire, ends[0], ends[1]);
    if (shape) result.push(shape);
  }
  return result;
}

/** The nodes at the ends of a shown wire between shown nodes. */
export function shownEnds(wire: WireEnds, lookup: ReadonlyMap<string, SnapLookupNode>): [SnapLookupNode, SnapLookupNode] | undefined {
  if (wire.hidden) return undefined;
  const sourceNode = lookup.get(wire.source);
  const targetNode = lookup.get(wire.target);
  if (!sourceNode || !targetNode || sourceNode.hidden || targetNode.hidden) return undefined;
  return [sourceNode, targetNode];
}

/** How far a wire's curve reaches out of its end, as React Flow bends its wires. */
function reach(distance: number): number {
  return distance >= 0 ? 0.5 * distance : 0.25 * 25 * Math.sqrt(-distance);
}

/** The control point of a wire's end leaving in `position` towards the other end. */
export function controlPoint(end: { x: number; y: number; position: string }, other: { x: number; y: number }): { x: number; y: number } {
  switch (end.position) {
    case "left":
      return { x: end.x - reach(end.x - other.x), y: end.y };
    case "right":
      return { x: end.x + reach(other.x - end.x), y: end.y };
    case "top":
      return { x: end.x, y: end.y - reach(end.y - other.y) };
    default:
      return { x: end.x, y: end.y + reach(other.y - end.y) };
  }
}

/** The card's body colour, its band's height (a card's heading) and the outline of a selected box (the canvas's accent). */
export const shapeBody = "#1a202c";
export const shapeBand = 34;
export const shapeSelected = "#83dcc8";

/** The part of the drawing context the shapes are drawn with. */
export type ShapeContext = Pick<
  CanvasRenderingContext2D,
  "setTransform" | "clearRect" | "beginPath" | "rect" | "fill" | "stroke" | "moveTo" | "bezierCurveTo"
> & {
  fillStyle: CanvasRenderingContext2D["fillStyle"];
  strokeStyle: CanvasRenderingContext2D["strokeStyle"];
  lineWidth: number;
  globalAlpha: number;
};

/** The items grouped by a key, in the order each key first comes. */
function groupBy<T>(items: readonly T[], key: (item: T) => string): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const item of items) {
    const name = key(item);
    const list = groups.get(name);
    if (list) list.push(item);
    else groups.set(name, [item]);
  }
  return groups;
}

/** Starts a path of the boxes' rectangles, each at most `height` high. */
function traceBoxes(context: ShapeContext, boxes: readonly ShapeBox[], height = Infinity): void {
  context.beginPath();
  for (const box of boxes) context.rect(box.x, box.y, box.width, Math.min(height, box.height));
}

/** A rectangle of a drawing, in its device pixels. */
export interface PixelRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The part of a drawing of the given size that the scene covers under the
 * transform: its boxes and wire curves, with room for their lines (at most
 * two screen pixels wide); undefined when it covers none of it.
 */
export function scenePixels(scene: ShapeScene, transform: readonly [number, number, number], size: { width: number; height: number }, ratio: number): PixelRect | undefined {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  const take = (x: number, y: number) => {
    if (x < left) left = x;
    if (x > right) right = x;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  };
  for (const list of [scene.frames, scene.cards]) {
    for (const box of list) {
      take(box.x, box.y);
      take(box.x + box.width, box.y + box.height);
    }
  }
  for (const { source, target } of scene.wires) {
    take(source.x, source.y);
    take(target.x, target.y);
    const a = controlPoint(source, target);
    const b = controlPoint(target, source);
    take(a.x, a.y);
    take(b.x, b.y);
  }
  if (left > right) return undefined;
  const [tx, ty, zoom] = transform;
  const scale = zoom * ratio;
  const margin = 3 * ratio;
  const x = Math.max(0, Math.floor(left * scale + tx * ratio - margin));
  const y = Math.max(0, Math.floor(top * scale + ty * ratio - margin));
  const x2 = Math.min(size.width, Math.ceil(right * scale + tx * ratio + margin));
  const y2 = Math.min(size.height, Math.ceil(bottom * scale + ty * ratio + margin));
  return x2 > x && y2 > y ? { x, y, width: x2 - x, height: y2 - y } : undefined;
}

/**
 * Draws the scene under the transform ([x, y, zoom] of the flow, times the
 * pixel ratio) on a drawing of the given size in device pixels: the frames
 * (a faint fill and an outline in their colour), the wires (one path per
 * colour, one screen pixel wide), the cards (bodies in one path, then the
 * bands and the outlines of each colour in one path each), then the outlines
 * of the selected boxes.
 * Boxes and wires wholly outside the drawing are left out.
 */
export function drawShapes(
  context: ShapeContext,
  scene: ShapeScene,
  transform: readonly [number, number, number],
  size: { width: number; height: number },
  ratio: number,
): void {
  const [tx, ty, zoom] = transform;
  const scale = zoom * ratio;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, size.width, size.height);
  context.setTransform(scale, 0, 0, scale, tx * ratio, ty * ratio);
  const left = -tx / zoom;
  const top = -ty / zoom;
  const right = left + size.width / scale;
  const bottom = top + size.height / scale;
  const inView = (box: ShapeBox) => box.x < right && box.x + box.width > left && box.y < bottom && box.y + box.height > top;
  const frames = scene.frames.filter(inView);
  const cards = scene.cards.filter(inView);
  const pixel = 1 / zoom;

  for (const [color, list] of groupBy(frames, (box) => box.color)) {
    traceBoxes(context, list);
    context.fillStyle = color;
    context.globalAlpha = 0.07;
    context.fill();
    context.globalAlpha = 0.62;
    context.strokeStyle = color;
    context.lineWidth = pixel;
    context.stroke();
  }

  context.globalAlpha = 0.8;
  context.lineWidth = pixel;
  for (const [color, list] of groupBy(scene.wires, (wire) => wire.color)) {
    context.beginPath();
    for (const { source, target } of list) {
      const a = controlPoint(source, target);
      const b = controlPoint(target, source);
      // The curve lies within the box of its ends and control points.
      if (Math.max(source.x, target.x, a.x, b.x) < left || Math.min(source.x, target.x, a.x, b.x) > right) continue;
      if (Math.max(source.y, target.y, a.y, b.y) < top || Math.min(source.y, target.y, a.y, b.y) > bottom) continue;
      context.moveTo(source.x, source.y);
      context.bezierCurveTo(a.x, a.y, b.x, b.y, target.x, target.y);
    }
    context.strokeStyle = color;
    context.stroke();
  }
  context.globalAlpha = 1;

  traceBoxes(context, cards);
  context.fillStyle = shapeBody;
  context.fill();
  // Each colour's cards: the band of their heading, softened, and their outline, as a card shows its colour.
  context.lineWidth = pixel;
  for (const [color, list] of groupBy(cards, (box) => box.color)) {
    traceBoxes(context, list, shapeBand);
    context.fillStyle = color;
    context.globalAlpha = 0.5;
    context.fill();
    traceBoxes(context, list);
    context.strokeStyle = color;
    context.globalAlpha = 0.55;
    context.stroke();
  }
  context.globalAlpha = 1;

  const selected = [...frames, ...cards].filter((box) => box.selected);
  if (selected.length > 0) {
    traceBoxes(context, selected);
    context.strokeStyle = shapeSelected;
    context.lineWidth = 2 * pixel;
    context.stroke();
  }
}
