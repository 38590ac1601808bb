// The size of an exported canvas picture: twice the canvas's resolution when
// that fits within the side and area limits, else the largest scale that does.

export const pngExportDefaultMargin = 8;
export const pngExportMaxSide = 8192;
export const pngExportMaxArea = 16_777_216;
/** Canvas units of padding around the content on every side. */
export const snapshotPadding = 16;
const preferredScale = 2;
const smallestScale = 2 ** -52;
const bisectionSteps = 32;

export interface SnapshotBounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface PngExportSize {
  width: number;
  height: number;
  /** Pixels per canvas unit. */
  scale: number;
  /** Pixels of margin on the left and right. */
  marginX: number;
  /** Pixels of margin at the top and bottom. */
  marginY: number;
}

function sizeAt(bounds: SnapshotBounds, marginPercentX: number, marginPercentY: number, scale: number): PngExportSize {
  const contentWidth = Math.ceil(bounds.width * scale);
  const contentHeight = Math.ceil(bounds.height * scale);
  const marginX = Math.round(contentWidth * (marginPercentX / 100));
  const marginY = Math.round(contentHeight * (marginPercentY / 100));
  return { width: contentWidth + 2 * marginX, height: contentHeight + 2 * marginY, scale, marginX, marginY };
}

function fits(size: PngExportSize): boolean {
  return size.width <= pngExportMaxSide && size.height <= pngExportMaxSide && size.width * size.height <= pngExportMaxArea;
}

/** The picture's size for content bounds and margins in percent of the content; none when no scale fits. */
export function computePngExportSize(bounds: SnapshotBounds, marginPercentX: number, marginPercentY: number): PngExportSize | undefined {
  if (!Number.isFinite(marginPercentX) || !Number.isFinite(marginPercentY) || marginPercentX < 0 || marginPercentY < 0) return undefined;
  const preferred = sizeAt(bounds, marginPercentX, marginPercentY, preferredScale);
  if (fits(preferred)) return preferred;
  if (!fits(sizeAt(bounds, marginPercentX, marginPercentY, smallestScale))) return undefined;
  let low = 0;
  let high = preferredScale;
  for (let step = 0; step < bisectionSteps; step += 1) {
    const middle = (low + high) / 2;
    if (fits(sizeAt(bounds, marginPercentX, marginPercentY, middle))) low = middle;
    else high = middle;
  }
  return low === 0 ? undefined : sizeAt(bounds, marginPercentX, marginPercentY, low);
}
