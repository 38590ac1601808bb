// The curves of a wire's lanes as the canvas draws them (React Flow's bezier
// curve with its curvature 0.25, each lane placed as its arrow style says),
// points along them and the arrow heads at their ends, in flow units: the
// geometry of the wires drawn as shapes, which the hit tests walk too.
import type { ArrowStyle } from "../document";
import { dotMarkerShift, laneEnds } from "./wireStyles";

export interface Point {
  x: number;
  y: number;
}

/** A wire's end: where it is and the side of its node it leaves or enters by. */
export interface WireEnd extends Point {
  position: string;
}

/** One lane: its cubic curve from `from` to `to` and whether it has a head at its start or end. */
export interface LaneCurve {
  from: Point;
  c1: Point;
  c2: Point;
  to: Point;
  start: boolean;
  end: boolean;
}

/** A box in flow units. */
export interface Bounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** How far a wire's curve reaches out of its end, as React Flow bends its wires. */
function reach(distance: number): number {
  return distance >= 0 ? 0.5 * distance : 0.25 * 25 * Math.sqrt(-distance);
}

/** The control point of a wire's end leaving in `position` towards the other end. */
export function controlPoint(end: WireEnd, other: Point): Point {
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

/** The curves of the lanes of a wire of this style between its ends, in the style's lane order. */
export function laneCurves(arrow: ArrowStyle, source: WireEnd, target: WireEnd): LaneCurve[] {
  return laneEnds(arrow, { sourceX: source.x, sourceY: source.y, targetX: target.x, targetY: target.y }).map((lane) => {
    const from = { x: lane.sourceX, y: lane.sourceY, position: source.position };
    const to = { x: lane.targetX, y: lane.targetY, position: target.position };
    return {
      from: { x: from.x, y: from.y },
      c1: controlPoint(from, to),
      c2: controlPoint(to, from),
      to: { x: to.x, y: to.y },
      start: lane.start,
      end: lane.end,
    };
  });
}

/** The point of the curve at t (0 at its start, 1 at its end). */
export function curvePoint(curve: LaneCurve, t: number): Point {
  const u = 1 - t;
  const a = u * u * u;
  const b = 3 * u * u * t;
  const c = 3 * u * t * t;
  const d = t * t * t;
  return {
    x: a * curve.from.x + b * curve.c1.x + c * curve.c2.x + d * curve.to.x,
    y: a * curve.from.y + b * curve.c1.y + c * curve.c2.y + d * curve.to.y,
  };
}

const distance = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y);

/** About the curve's length: halfway between its chord and its control polygon, which hold it between them. */
export function curveLength(curve: LaneCurve): number {
  const chord = distance(curve.from, curve.to);
  const polygon = distance(curve.from, curve.c1) + distance(curve.c1, curve.c2) + distance(curve.c2, curve.to);
  return (chord + polygon) / 2;
}

/** Grows the bounds to hold the point. */
export function take(bounds: Bounds, point: Point): void {
  if (point.x < bounds.left) bounds.left = point.x;
  if (point.x > bounds.right) bounds.right = point.x;
  if (point.y < bounds.top) bounds.top = point.y;
  if (point.y > bounds.bottom) bounds.bottom = point.y;
}

export const emptyBounds = (): Bounds => ({ left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity });

/**
 * Walks the curve in straight segments of about 6 screen pixels at the zoom
 * (at least 1, at most 512), each end mapped by `map`, until `visit` returns
 * true (then true) or the curve ends (false).
 */
export function walkCurve(curve: LaneCurve, zoom: number, map: (point: Point) => Point, visit: (from: Point, to: Point) => boolean): boolean {
  const n = Math.min(512, Math.max(1, Math.ceil((curveLength(curve) * zoom) / 6)));
  let previous = map(curve.from);
  for (let i = 1; i <= n; i += 1) {
    const next = map(i === n ? curve.to : curvePoint(curve, i / n));
    if (visit(previous, next)) return true;
    previous = next;
  }
  return false;
}

/** The strokes of one arrow head: a chevron from `left` through `tip` to `right`, and a shaft from `shaft` to `tip`. */
export interface ArrowHead {
  left: Point;
  tip: Point;
  right: Point;
  shaft: Point;
}

/** The unit direction from `from` to `to`, or undefined when they coincide. */
function direction(from: Point, to: Point): Point | undefined {
  const length = distance(from, to);
  return length > 0 ? { x: (to.x - from.x) / length, y: (to.y - from.y) / length } : undefined;
}

/**
 * The head at the lane's start or end as the wire markers draw it: pointing
 * out of the lane along the curve's own direction there, its tip on the end,
 * or 5 units short of it where the end lies at a Dot (`atDot`).
 */
export function arrowHead(curve: LaneCurve, atStart: boolean, atDot: boolean): ArrowHead {
  const end = atStart ? curve.to : curve.from;
  const point = atStart ? curve.from : curve.to;
  const near = atStart ? curve.c1 : curve.c2;
  const far = atStart ? curve.c2 : curve.c1;
  const u = direction(near, point) ?? direction(far, point) ?? direction(end, point) ?? { x: 1, y: 0 };
  const n = { x: -u.y, y: u.x };
  const shift = atDot ? dotMarkerShift : 0;
  const tip = { x: point.x - u.x * shift, y: point.y - u.y * shift };
  const at = (along: number, across: number) => ({ x: tip.x + u.x * along + n.x * across, y: tip.y + u.y * along + n.y * across });
  return { left: at(-6.5, -6.5), tip, right: at(-6.5, 6.5), shaft: at(-5, 0) };
}
