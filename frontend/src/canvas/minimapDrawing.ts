// What the minimap draws, worked out as React Flow's own minimap does (the
// box around every shown node and the view, fitted into the minimap with a
// margin of five minimap pixels, and the view's outline cut out of the mask),
// with the nodes drawn as one path per fill and outline instead of one
// element each, and as plain boxes: React Flow rounds their corners by five
// flow units, far below a minimap pixel on any graph worth a minimap, and
// the rounding costs the browser much more to draw. A node's box has its
// edges on a grid of a power of two of flow units no wider than half a
// minimap pixel: a dragged node (or a frame growing under it) changes the
// drawing only when the change shows, and the grid stays put while the scale
// drifts a little. Each fill and outline is drawn in paths of at most
// `piecesPerPath` boxes, and drawn again from the previous drawing, the paths
// whose boxes all look the same are handed back as they were: a node moving
// over a large graph rewrites one short path, not the whole graph's. When
// the boxes handed in are the previous drawing's but for a few (the same box
// objects where nothing changed), only the paths of those few are looked at;
// when they are the very same list (only the view moved), none are, and the
// box around them is not worked out again.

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

export interface MinimapLayer {
  fill: string;
  stroke: string;
  d: string;
}

export interface MinimapDrawing {
  /** Flow units per minimap pixel. */
  scale: number;
  viewBox: string;
  /** The mask: the whole drawing with the view cut out (drawn with the even-odd rule). */
  mask: string;
  /** The paths of each fill and outline, in the order their first node comes. */
  layers: MinimapLayer[];
}

/** The margin around the drawing, in minimap pixels (React Flow's minimap default). */
const marginPixels = 5;

/** The grid for `scale` flow units per minimap pixel; 0 (none) when the scale is unknown. */
export function minimapGrid(scale: number): number {
  if (!Number.isFinite(scale) || scale <= 0) return 0;
  return 2 ** Math.floor(Math.log2(scale / 2));
}

const onGrid = (value: number, grid: number) => (grid > 0 ? Math.round(value / grid) * grid : value);

/** The most boxes one path draws. */
export const piecesPerPath = 128;

/** Each box's piece of its path and its fill and outline's key, kept with the box: boxes that did not change are handed in again. */
const pieces = new WeakMap<MinimapNodeBox, { grid: number; piece: string; key: string }>();
/** The pieces each layer's path was joined from. */
const layerPieces = new WeakMap<MinimapLayer, readonly string[]>();

/** What a drawing was made from: its boxes, its grid, and for each box its layer (-1 for an empty box) and place in that layer's pieces. */
interface DrawingSource {
  nodes: readonly MinimapNodeBox[];
  grid: number;
  layerOf: Int32Array;
  slotOf: Int32Array;
}
const sources = new WeakMap<MinimapDrawing, DrawingSource>();

const isEmpty = (node: MinimapNodeBox) => node.width <= 0 || node.height <= 0;

function pieceOf(node: MinimapNodeBox, grid: number): { piece: string; key: string } {
  const known = pieces.get(node);
  if (known?.grid === grid) return known;
  const left = onGrid(node.x, grid);
  const top = onGrid(node.y, grid);
  // A box narrower than the grid keeps one step of it, so it never vanishes.
  const width = Math.max(onGrid(node.x + node.width, grid) - left, grid);
  const height = Math.max(onGrid(node.y + node.height, grid) - top, grid);
  const made = { grid, piece: `M${left},${top}h${width}v${height}h${-width}z`, key: `${node.fill}\n${node.stroke}` };
  pieces.set(node, made);
  return made;
}

const samePieces = (a: readonly string[] | undefined, b: readonly string[]) =>
  a !== undefined && a.length === b.length && a.every((piece, index) => piece === b[index]);

/**
 * The drawing of the nodes' boxes and the view (both in flow units) in a
 * minimap of `size` pixels. Layers of `previous` that come out the same are
 * handed back as the same objects.
 */
export function drawMinimap(
  nodes: readonly MinimapNodeBox[],
  view: MinimapRect,
  size: { width: number; height: number },
  previous?: MinimapDrawing,
): MinimapDrawing {
  const around = boundsOf(nodes);
  const left = Math.min(around.left, view.x);
  const top = Math.min(around.top, view.y);
  const right = Math.max(around.right, view.x + view.width);
  const bottom = Math.max(around.bottom, view.y + view.height);
  const scale = Math.max((right - left) / size.width, (bottom - top) / size.height);
  const viewWidth = scale * size.width;
  const viewHeight = scale * size.height;
  const margin = marginPixels * scale;
  const x = left - (viewWidth - (right - left)) / 2 - margin;
  const y = top - (viewHeight - (bottom - top)) / 2 - margin;
  const width = viewWidth + margin * 2;
  const height = viewHeight + margin * 2;

  const grid = minimapGrid(scale);
  const drawn = (previous && changedLayers(nodes, grid, previous)) ?? allLayers(nodes, grid, previous);
  const drawing = {
    scale,
    viewBox: `${x} ${y} ${width} ${height}`,
    mask: `M${x - margin},${y - margin}h${width + margin * 2}v${height + margin * 2}h${-width - margin * 2}z M${view.x},${view.y}h${view.width}v${view.height}h${-view.width}z`,
    layers: drawn.layers,
  };
  sources.set(drawing, drawn.source);
  return drawing;
}

interface Bounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

// By the list of boxes: a drawing for a moved view walks none of them again.
const bounds = new WeakMap<readonly MinimapNodeBox[], Bounds>();

/** The box around every box of the list. */
function boundsOf(nodes: readonly MinimapNodeBox[]): Bounds {
  let around = bounds.get(nodes);
  if (around) return around;
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const node of nodes) {
    left = Math.min(left, node.x);
    top = Math.min(top, node.y);
    right = Math.max(right, node.x + node.width);
    bottom = Math.max(bottom, node.y + node.height);
  }
  around = { left, top, right, bottom };
  bounds.set(nodes, around);
  return around;
}

interface DrawnLayers {
  layers: MinimapLayer[];
  source: DrawingSource;
}

/** The layers drawn from every box, handing back those of `previous` that come out the same. */
function allLayers(nodes: readonly MinimapNodeBox[], grid: number, previous: MinimapDrawing | undefined): DrawnLayers {
  const layerOf = new Int32Array(nodes.length).fill(-1);
  const slotOf = new Int32Array(nodes.length);
  const groups = new Map<string, { fill: string; stroke: string; pieces: string[]; owners: number[] }>();
  nodes.forEach((node, index) => {
    if (isEmpty(node)) return;
    const { piece, key } = pieceOf(node, grid);
    let group = groups.get(key);
    if (!group) groups.set(key, (group = { fill: node.fill, stroke: node.stroke, pieces: [], owners: [] }));
    group.pieces.push(piece);
    group.owners.push(index);
  });
  const layers: MinimapLayer[] = [];
  for (const group of groups.values()) {
    for (let start = 0; start < group.pieces.length; start += piecesPerPath) {
      const part = group.pieces.slice(start, start + piecesPerPath);
      for (let slot = 0; slot < part.length; slot += 1) {
        layerOf[group.owners[start + slot]] = layers.length;
        slotOf[group.owners[start + slot]] = slot;
      }
      const before = previous?.layers[layers.length];
      if (before && before.fill === group.fill && before.stroke === group.stroke && samePieces(layerPieces.get(before), part)) {
        layers.push(before);
        continue;
      }
      const layer = { fill: group.fill, stroke: group.stroke, d: part.join("") };
      layerPieces.set(layer, part);
      layers.push(layer);
    }
  }
  return { layers, source: { nodes, grid, layerOf, slotOf } };
}

/**
 * The layers of `previous` with only the pieces of the boxes that are not the
 * same objects as before drawn again; undefined when the change reaches
 * further (another grid, boxes added, removed, emptied or filled, or
 * recoloured, or a drawing not made here), which takes a drawing from every box.
 */
function changedLayers(nodes: readonly MinimapNodeBox[], grid: number, previous: MinimapDrawing): DrawnLayers | undefined {
  const source = sources.get(previous);
  if (!source || source.grid !== grid || source.nodes.length !== nodes.length) return undefined;
  // The very same boxes (only the view moved): every path stands.
  if (source.nodes === nodes) return { layers: previous.layers, source };
  const changed = new Map<number, string[]>();
  for (let index = 0; index < nodes.length; index += 1) {
    const node = nodes[index];
    const before = source.nodes[index];
    if (node === before) continue;
    const layer = source.layerOf[index];
    if (isEmpty(node) !== (layer < 0)) return undefined;
    if (layer < 0) continue;
    if (node.fill !== before.fill || node.stroke !== before.stroke) return undefined;
    let pieces = changed.get(layer);
    if (!pieces) changed.set(layer, (pieces = [...layerPieces.get(previous.layers[layer])!]));
    pieces[source.slotOf[index]] = pieceOf(node, grid).piece;
  }
  let layers = previous.layers;
  for (const [index, pieces] of changed) {
    const before = previous.layers[index];
    if (samePieces(layerPieces.get(before), pieces)) continue;
    const layer = { fill: before.fill, stroke: before.stroke, d: pieces.join("") };
    layerPieces.set(layer, pieces);
    if (layers === previous.layers) layers = [...layers];
    layers[index] = layer;
  }
  return { layers, source: { ...source, nodes } };
}
