// Drag snapping: pulls a dragged rectangle onto the edges and centres of its
// nearest neighbours and computes the alignment and spacing guides to draw.
// Everything here is a pure function of rectangles in flow coordinates.

export interface SnapRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type SnapAxis = "x" | "y";

export interface AlignmentGuide {
  /** The direction the guide line runs: "y" is a vertical line after an x snap. */
  axis: SnapAxis;
  at: number;
  from: number;
  to: number;
  anchor: "edge" | "center";
}

export interface SpacingGuide {
  axis: SnapAxis;
  from: number;
  to: number;
  fromEdge: number;
  toEdge: number;
}

export interface DragGuides {
  offset: { x: number; y: number };
  alignment: AlignmentGuide[];
  spacing: SpacingGuide[];
}

/** Screen-pixel constants; they are divided by the zoom before use. */
export const snapThreshold = 6;
export const snapSearchRadius = 180;
export const snapMaxReferences = 6;
export const spacingTolerance = 1;
/** Flow units. */
export const snapEpsilon = 0.001;

const start = (r: SnapRect, a: SnapAxis): number => (a === "x" ? r.x : r.y);
const size = (r: SnapRect, a: SnapAxis): number => (a === "x" ? r.width : r.height);
const far = (r: SnapRect, a: SnapAxis): number => start(r, a) + size(r, a);
const centre = (r: SnapRect, a: SnapAxis): number => start(r, a) + size(r, a) / 2;
const cross = (a: SnapAxis): SnapAxis => (a === "x" ? "y" : "x");

/** The empty space between two rectangles along an axis; 0 when they overlap or touch. */
export function gap(r: SnapRect, s: SnapRect, a: SnapAxis): number {
  return Math.max(0, start(r, a) - far(s, a), start(s, a) - far(r, a));
}

/** The references within the radius, nearest first (stable among equals), at most six. */
export function nearestReferences(rect: SnapRect, refs: readonly SnapRect[], radius: number): SnapRect[] {
  const limit = radius * radius;
  const kept: { ref: SnapRect; d: number }[] = [];
  for (const ref of refs) {
    const gx = gap(rect, ref, "x");
    const gy = gap(rect, ref, "y");
    const d = gx * gx + gy * gy;
    if (d <= limit) kept.push({ ref, d });
  }
  kept.sort((a, b) => a.d - b.d);
  return kept.slice(0, snapMaxReferences).map((entry) => entry.ref);
}

export interface AxisSnap {
  at: number;
  offset: number;
  crossGap: number;
  anchor: "edge" | "center";
}

/** The best snap of one axis, or undefined when nothing is within the threshold. */
export function bestSnap(
  rect: SnapRect,
  refs: readonly SnapRect[],
  a: SnapAxis,
  threshold: number,
  withCentres: boolean,
): AxisSnap | undefined {
  let best: AxisSnap | undefined;
  const consider = (candidate: AxisSnap): void => {
    const magnitude = Math.abs(candidate.offset);
    if (magnitude > threshold) return;
    if (best === undefined) {
      best = candidate;
      return;
    }
    const bestMagnitude = Math.abs(best.offset);
    if (magnitude < bestMagnitude - snapEpsilon) {
      best = candidate;
      return;
    }
    if (Math.abs(magnitude - bestMagnitude) > snapEpsilon) return;
    if (candidate.crossGap < best.crossGap) {
      best = candidate;
    } else if (
      candidate.crossGap === best.crossGap &&
      candidate.anchor === "center" &&
      best.anchor === "edge" &&
      Math.abs(candidate.offset - best.offset) <= snapEpsilon
    ) {
      best = candidate;
    }
  };
  const edge = (b: number, crossGap: number): AxisSnap => {
    const ds = b - start(rect, a);
    const df = b - far(rect, a);
    return { at: b, offset: Math.abs(ds) <= Math.abs(df) ? ds : df, crossGap, anchor: "edge" };
  };
  const c = cross(a);
  for (const ref of refs) {
    const crossGap = gap(rect, ref, c);
    consider(edge(start(ref, a), crossGap));
    consider(edge(far(ref, a), crossGap));
    if (withCentres) {
      const at = centre(ref, a);
      consider({ at, offset: at - centre(rect, a), crossGap, anchor: "center" });
    }
  }
  return best;
}

/** The guide line of a snap on axis a, widened over every aligned reference. */
export function alignmentGuide(snapped: SnapRect, refs: readonly SnapRect[], a: SnapAxis, best: AxisSnap): AlignmentGuide {
  const c = cross(a);
  let from = start(snapped, c);
  let to = far(snapped, c);
  for (const ref of refs) {
    const aligned =
      best.anchor === "center"
        ? Math.abs(centre(ref, a) - best.at) <= snapEpsilon
        : Math.abs(start(ref, a) - best.at) <= snapEpsilon || Math.abs(far(ref, a) - best.at) <= snapEpsilon;
    if (!aligned) continue;
    from = Math.min(from, start(ref, c));
    to = Math.max(to, far(ref, c));
  }
  return { axis: c, at: best.at, from, to, anchor: best.anchor };
}

/** Two guides when the rectangle sits exactly between two neighbours along axis a. */
export function spacingGuides(snapped: SnapRect, refs: readonly SnapRect[], a: SnapAxis, tolerance: number): SpacingGuide[] {
  const c = cross(a);
  let before: { ref: SnapRect; gap: number; overlap: number } | undefined;
  let after: { ref: SnapRect; gap: number; overlap: number } | undefined;
  for (const ref of refs) {
    const overlap = Math.min(far(snapped, c), far(ref, c)) - Math.max(start(snapped, c), start(ref, c));
    if (!(overlap > 0)) continue;
    const gapBefore = start(snapped, a) - far(ref, a);
    const gapAfter = start(ref, a) - far(snapped, a);
    if (
      gapBefore >= 0 &&
      (before === undefined || gapBefore < before.gap || (gapBefore === before.gap && overlap > before.overlap))
    ) {
      before = { ref, gap: gapBefore, overlap };
    }
    if (gapAfter >= 0 && (after === undefined || gapAfter < after.gap || (gapAfter === after.gap && overlap > after.overlap))) {
      after = { ref, gap: gapAfter, overlap };
    }
  }
  if (before === undefined || after === undefined) return [];
  if (before.gap === 0 || after.gap === 0) return [];
  if (Math.abs(before.gap - after.gap) > tolerance) return [];
  return [
    { axis: a, from: far(before.ref, a), to: start(snapped, a), fromEdge: far(before.ref, c), toEdge: far(snapped, c) },
    { axis: a, from: far(snapped, a), to: start(after.ref, a), fromEdge: far(snapped, c), toEdge: far(after.ref, c) },
  ];
}

/** The snap offset and the guides for a dragged rectangle at the given zoom. */
export function snapDraggedRect(rect: SnapRect, refs: readonly SnapRect[], zoom: number, isTask: boolean): DragGuides {
  const near = nearestReferences(rect, refs, snapSearchRadius / zoom);
  const threshold = snapThreshold / zoom;
  const bx = bestSnap(rect, near, "x", threshold, isTask);
  const by = bestSnap(rect, near, "y", threshold, isTask);
  const offset = { x: bx?.offset ?? 0, y: by?.offset ?? 0 };
  const snapped: SnapRect = { x: rect.x + offset.x, y: rect.y + offset.y, width: rect.width, height: rect.height };
  const alignment: AlignmentGuide[] = [];
  if (bx) alignment.push(alignmentGuide(snapped, near, "x", bx));
  if (by) alignment.push(alignmentGuide(snapped, near, "y", by));
  const tolerance = spacingTolerance / zoom;
  const spacing = [...spacingGuides(snapped, near, "x", tolerance), ...spacingGuides(snapped, near, "y", tolerance)];
  return { offset, alignment, spacing };
}
