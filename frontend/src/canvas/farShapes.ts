// Cards drawn as shapes: zoomed out below `shapeZoom` a card is a few pixels
// across, so a large canvas draws every frame, wire and task card as plain
// boxes and curves on a drawing layer under the flow: each wire's lanes as
// its arrow style places them, with their arrow heads. Only the few cards
// nearest the pointer (the ones it can press, hover or drag) are shown as
// cards; frames keep their elements unseen, with a heading that can be
// pressed; React Flow draws no wires meanwhile, and the canvas finds the
// wires under the pointer on the curves drawn here (drawnWireHits.ts).
import { ConnectionMode, getEdgePosition, type InternalNodeBase } from "@xyflow/system";
import { nodeHeaderHeight, type ArrowStyle } from "../document";
import { lookupRect, type SnapLookupNode } from "./snapRecord";
import { arrowHead, emptyBounds, laneCurves, take, type ArrowHead, type Bounds, type LaneCurve, type WireEnd } from "./wireCurves";

/** Below this zoom the cards of a large canvas are drawn as shapes. */
export const shapeZoom = 0.3;

/**
 * How many nodes make a canvas large enough for its cards to become shapes
 * below `shapeZoom`: a canvas view becomes so once it holds `enter` nodes and
 * stays so until it holds fewer than `leave`, so no single node added or
 * removed turns its drawing over. A smaller canvas draws its cards and wires
 * in full cheaply enough at any zoom. The counts come from measuring a drag
 * step at 25 % both ways (bench/README.md); the canvas test page may set
 * them, for measuring.
 */
export const shapeNodes = { enter: 1000, leave: 750 };

/** How many cards nearest the pointer keep their element while the cards are shapes. */
export const pointerCards = 40;

/** How far (in screen pixels) the pointer moves before the cards nearest it are worked out again. */
export const pointerSlack = 16;

/** Whether a canvas view of this many nodes is large enough for shapes, given whether it was so until now. */
export function isShapeCanvas(nodes: number, was: boolean): boolean {
  return nodes >= (was ? shapeNodes.leave : shapeNodes.enter);
}

/** Whether the cards of a large canvas are shapes at this zoom. */
export function isShapeZoom(zoom: number): boolean {
  return zoom < shapeZoom;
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
    const distance = distanceTo(lookupRect(node), point);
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

/** A wire as the layer draws it, in flow units. */
export interface ShapeWire {
  id: string;
  color: string;
  /** Its lanes, placed as its arrow style says. */
  lanes: LaneCurve[];
  /** The arrow heads of its lanes. */
  heads: ArrowHead[];
  /** A box holding its lanes and heads. */
  box: Bounds;
  /** Drawn stronger: selected, or the wire a dragged Dot is over. */
  emphasis?: "selected" | "target";
}

/** What the layer draws, in flow units and in drawing order within each list. */
export interface ShapeScene {
  frames: ShapeBox[];
  cards: ShapeBox[];
  wires: ShapeWire[];
}

/** The box of a frame or task node. */
export function shapeBox(node: SnapLookupNode): ShapeBox {
  const rect = lookupRect(node);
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
  selected?: boolean;
  className?: string;
  style?: { stroke?: string };
  data?: { arrow?: ArrowStyle; dotSource?: boolean; dotTarget?: boolean };
}

/** The wire drawn between its ends: its lanes in its arrow style, with their heads. */
export function shapeOfWire(wire: WireEnds, source: WireEnd, target: WireEnd): ShapeWire {
  const lanes = laneCurves(wire.data?.arrow ?? "forward", source, target);
  const heads: ArrowHead[] = [];
  const box = emptyBounds();
  for (const lane of lanes) {
    for (const point of [lane.from, lane.c1, lane.c2, lane.to]) take(box, point);
    if (lane.start) heads.push(arrowHead(lane, true, wire.data?.dotSource === true));
    if (lane.end) heads.push(arrowHead(lane, false, wire.data?.dotTarget === true));
  }
  for (const head of heads) for (const point of [head.left, head.right, head.shaft]) take(box, point);
  const shape: ShapeWire = { id: wire.id, color: wire.style?.stroke ?? "#9ba9bf", lanes, heads, box };
  if (wire.className?.includes("wire-dot-target")) shape.emphasis = "target";
  else if (wire.selected) shape.emphasis = "selected";
  return shape;
}

/** The wire's shape between its nodes; none when React Flow cannot place its ends. */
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
  return shapeOfWire(
    wire,
    { x: ends.sourceX, y: ends.sourceY, position: ends.sourcePosition },
    { x: ends.targetX, y: ends.targetY, position: ends.targetPosition },
  );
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

/**
 * Each shown wire's shape between the nodes of a lookup, kept by the wire's
 * object and its end nodes' objects: a wire whose object and end nodes stay
 * the same is not worked out again.
 */
export function createWireShapes(): (wire: WireEnds, lookup: ReadonlyMap<string, SnapLookupNode>) => ShapeWire | undefined {
  const shapes = new WeakMap<object, { source: object; target: object; shape: ShapeWire | undefined }>();
  return (wire, lookup) => {
    const ends = shownEnds(wire, lookup);
    if (!ends) return undefined;
    const [source, target] = ends;
    const kept = shapes.get(wire);
    if (kept && kept.source === source && kept.target === target) return kept.shape;
    const shape = wireShape(wire, source, target);
    shapes.set(wire, { source, target, shape });
    return shape;
  };
}

/**
 * The card's body colour, its band (the card's heading: as high, in the
 * card's colour softened about as far as the heading with its title reads
 * zoomed out) and the outline of a selected box (the canvas's accent).
 */
export const shapeBody = "#1a202c";
export const shapeBand = nodeHeaderHeight;
export const shapeBandAlpha = 0.3;
export const shapeSelected = "#83dcc8";

/** The part of the drawing context the shapes are drawn with. */
export type ShapeContext = Pick<
  CanvasRenderingContext2D,
  "setTransform" | "clearRect" | "beginPath" | "rect" | "fill" | "stroke" | "moveTo" | "lineTo" | "bezierCurveTo"
> & {
  fillStyle: CanvasRenderingContext2D["fillStyle"];
  strokeStyle: CanvasRenderingContext2D["strokeStyle"];
  lineWidth: number;
  lineCap: CanvasLineCap;
  lineJoin: CanvasLineJoin;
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
 * transform: its boxes and wires, with room for their lines (at most three
 * screen pixels wide); undefined when it covers none of it.
 */
export function scenePixels(scene: ShapeScene, transform: readonly [number, number, number], size: { width: number; height: number }, ratio: number): PixelRect | undefined {
  const bounds = emptyBounds();
  for (const list of [scene.frames, scene.cards]) {
    for (const box of list) {
      take(bounds, box);
      take(bounds, { x: box.x + box.width, y: box.y + box.height });
    }
  }
  for (const { box } of scene.wires) {
    take(bounds, { x: box.left, y: box.top });
    take(bounds, { x: box.right, y: box.bottom });
  }
  const { left, top, right, bottom } = bounds;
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

/** Adds the wire's lanes and arrow heads to the current path. */
function traceWire(context: ShapeContext, wire: ShapeWire): void {
  for (const { from, c1, c2, to } of wire.lanes) {
    context.moveTo(from.x, from.y);
    context.bezierCurveTo(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
  }
  for (const { left, tip, right, shaft } of wire.heads) {
    context.moveTo(left.x, left.y);
    context.lineTo(tip.x, tip.y);
    context.lineTo(right.x, right.y);
    context.moveTo(shaft.x, shaft.y);
    context.lineTo(tip.x, tip.y);
  }
}

/**
 * Draws the scene under the transform ([x, y, zoom] of the flow, times the
 * pixel ratio) on a drawing of the given size in device pixels: the frames
 * (a faint fill and an outline in their colour), the wires with their arrow
 * heads (one path per colour, one screen pixel wide), the selected wires,
 * the wire under the pointer (`hovered`) and the one a dragged Dot is over
 * again on top of them, wider and opaque, the cards (bodies in one path,
 * then the bands and the outlines of each colour in one path each), then
 * the outlines of the selected boxes.
 * Boxes and wires wholly outside the drawing are left out.
 */
export function drawShapes(
  context: ShapeContext,
  scene: ShapeScene,
  transform: readonly [number, number, number],
  size: { width: number; height: number },
  ratio: number,
  hovered?: string,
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
  const wires = scene.wires.filter(({ box }) => box.left <= right && box.right >= left && box.top <= bottom && box.bottom >= top);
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
  context.lineCap = "round";
  context.lineJoin = "round";
  for (const [color, list] of groupBy(wires, (wire) => wire.color)) {
    context.beginPath();
    for (const wire of list) traceWire(context, wire);
    context.strokeStyle = color;
    context.stroke();
  }
  context.globalAlpha = 1;
  for (const wire of wires) {
    if (!wire.emphasis && wire.id !== hovered) continue;
    context.beginPath();
    traceWire(context, wire);
    context.strokeStyle = wire.color;
    context.lineWidth = (wire.emphasis === "target" ? 3 : 2) * pixel;
    context.stroke();
  }

  traceBoxes(context, cards);
  context.fillStyle = shapeBody;
  context.fill();
  // Each colour's cards: the band of their heading, softened, and their outline, as a card shows its colour.
  context.lineWidth = pixel;
  for (const [color, list] of groupBy(cards, (box) => box.color)) {
    traceBoxes(context, list, shapeBand);
    context.fillStyle = color;
    context.globalAlpha = shapeBandAlpha;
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
