// Rectangles, points and segments in client pixels: the arithmetic of the
// wire hit tests.

export interface ClientRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface ClientPoint {
  x: number;
  y: number;
}

/** The rectangle spanned by two corners, in either order. */
export function spannedRect(a: ClientPoint, b: ClientPoint): ClientRect {
  return { left: Math.min(a.x, b.x), top: Math.min(a.y, b.y), right: Math.max(a.x, b.x), bottom: Math.max(a.y, b.y) };
}

/** The rectangle grown by `by` on every side. */
export function grownRect(rect: ClientRect, by: number): ClientRect {
  return { left: rect.left - by, top: rect.top - by, right: rect.right + by, bottom: rect.bottom + by };
}

/** Touching rectangles overlap. */
export function rectanglesOverlap(a: ClientRect, b: ClientRect): boolean {
  return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

/** Whether the segment p–q meets the rectangle (Liang–Barsky clipping). */
export function segmentInRect(p: ClientPoint, q: ClientPoint, rect: ClientRect): boolean {
  let t0 = 0;
  let t1 = 1;
  const axes: [number, number, number, number][] = [
    [p.x, q.x - p.x, rect.left, rect.right],
    [p.y, q.y - p.y, rect.top, rect.bottom],
  ];
  for (const [origin, delta, low, high] of axes) {
    if (delta === 0) {
      if (origin < low || origin > high) return false;
      continue;
    }
    const ta = (low - origin) / delta;
    const tb = (high - origin) / delta;
    t0 = Math.max(t0, Math.min(ta, tb));
    t1 = Math.min(t1, Math.max(ta, tb));
    if (t0 > t1) return false;
  }
  return true;
}

export function squaredDistanceToSegment(p: ClientPoint, a: ClientPoint, b: ClientPoint): number {
  const rx = b.x - a.x;
  const ry = b.y - a.y;
  const l = rx * rx + ry * ry;
  let u = l === 0 ? 0 : ((p.x - a.x) * rx + (p.y - a.y) * ry) / l;
  u = Math.max(0, Math.min(1, u));
  const dx = p.x - a.x - u * rx;
  const dy = p.y - a.y - u * ry;
  return dx * dx + dy * dy;
}
