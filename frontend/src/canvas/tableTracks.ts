// Track arithmetic of the table grid: offsets, the track at a position and
// the range of tracks to render around the visible part.

/** Rendered tracks beyond the visible range on each side. */
export const tableOverscan = 2;

/** [0, s0, s0 + s1, …, total]. */
export function prefixSums(sizes: readonly number[]): number[] {
  const sums = new Array<number>(sizes.length + 1);
  sums[0] = 0;
  for (let i = 0; i < sizes.length; i += 1) sums[i + 1] = sums[i] + sizes[i];
  return sums;
}

/** The last track whose start is at or before the position, by bisection. */
export function trackIndexAt(offsets: readonly number[], position: number): number {
  let low = 0;
  let high = offsets.length - 2;
  while (low < high) {
    const middle = Math.floor((low + high + 1) / 2);
    if (offsets[middle] <= position) low = middle;
    else high = middle - 1;
  }
  return Math.max(0, low);
}

/** The tracks to render for a view from start over size, plus the pinned ones, ascending. */
export function visibleTrackRange(
  offsets: readonly number[],
  start: number,
  size: number,
  ...pinned: (number | undefined)[]
): number[] {
  const count = offsets.length - 1;
  if (count <= 0) return [];
  const first = Math.max(0, trackIndexAt(offsets, start) - tableOverscan);
  const last = Math.min(count - 1, trackIndexAt(offsets, start + size) + tableOverscan);
  const indices: number[] = [];
  for (let i = first; i <= last; i += 1) indices.push(i);
  const extra = pinned.filter(
    (index): index is number => index !== undefined && Number.isInteger(index) && index >= 0 && index < count && (index < first || index > last),
  );
  if (extra.length === 0) return indices;
  return [...new Set([...indices, ...extra])].sort((a, b) => a - b);
}
