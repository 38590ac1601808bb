// What the minimap draws, worked out as React Flow's own minimap does (the
// box around every shown node and the view, fitted into the minimap with a
// margin of five minimap pixels, and the view's outline cut out of the mask),
// with the nodes drawn as one path per fill and outline instead of one
// element each, and as plain boxes: React Flow rounds their corners by five
// flow units, far below a minimap pixel on any graph worth a minimap, and
// the rounding costs the browser much more to draw. A node's box lies on a
// grid of a power of two of flow units no wider than half a minimap pixel: a
// dragged node's box changes only when the change shows, and the grid stays
// put while the scale drifts a little.

export interface MinimapRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface MinimapNodeBox extends MinimapRect {
  fill: string;
  stroke: string;
}

export interface MinimapDrawing {
  /** Flow units per minimap pixel. */
  scale: number;
  viewBox: string;
  /** The mask: the whole drawing with the view cut out (drawn with the even-odd rule). */
  mask: string;
  /** One path per fill and outline, in the order their first node comes. */
  layers: { fill: string; stroke: string; d: string }[];
}

/** The margin around the drawing, in minimap pixels (React Flow's minimap default). */
const marginPixels = 5;

/** The grid for `scale` flow units per minimap pixel; 0 (none) when the scale is unknown. */
export function minimapGrid(scale: number): number {
  if (!Number.isFinite(scale) || scale <= 0) return 0;
  return 2 ** Math.floor(Math.log2(scale / 2));
}

const onGrid = (value: number, grid: number) => (grid > 0 ? Math.round(value / grid) * grid : value);

/** The drawing of the nodes' boxes and the view (both in flow units) in a minimap of `size` pixels. */
export function drawMinimap(nodes: readonly MinimapNodeBox[], view: MinimapRect, size: { width: number; height: number }): MinimapDrawing {
  let left = view.x;
  let top = view.y;
  let right = view.x + view.width;
  let bottom = view.y + view.height;
  for (const node of nodes) {
    left = Math.min(left, node.x);
    top = Math.min(top, node.y);
    right = Math.max(right, node.x + node.width);
    bottom = Math.max(bottom, node.y + node.height);
  }
  const scale = Math.max((right - left) / size.width, (bottom - top) / size.height);
  const viewWidth = scale * size.width;
  const viewHeight = scale * size.height;
  const margin = marginPixels * scale;
  const x = left - (viewWidth - (right - left)) / 2 - margin;
  const y = top - (viewHeight - (bottom - top)) / 2 - margin;
  const width = viewWidth + margin * 2;
  const height = viewHeight + margin * 2;

  const grid = minimapGrid(scale);
  const groups = new Map<string, { fill: string; stroke: string; parts: string[] }>();
  for (const node of nodes) {
    if (node.width <= 0 || node.height <= 0) continue;
    const key = `${node.fill}\n${node.stroke}`;
    let group = groups.get(key);
    if (!group) groups.set(key, (group = { fill: node.fill, stroke: node.stroke, parts: [] }));
    group.parts.push(`M${onGrid(node.x, grid)},${onGrid(node.y, grid)}h${node.width}v${node.height}h${-node.width}z`);
  }
  return {
    scale,
    viewBox: `${x} ${y} ${width} ${height}`,
    mask: `M${x - margin},${y - margin}h${width + margin * 2}v${height + margin * 2}h${-width - margin * 2}z M${view.x},${view.y}h${view.width}v${view.height}h${-view.width}z`,
    layers: [...groups.values()].map(({ fill, stroke, parts }) => ({ fill, stroke, d: parts.join("") })),
  };
}
