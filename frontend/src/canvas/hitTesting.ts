// Which drawn wire lies under a point, and which wires a marquee crosses:
// both read the rendered lane paths in client pixels, or, while the canvas
// draws its wires as shapes, walk the curves it draws (drawnWireHits.ts).
import { dotSize } from "../document";
import { grownRect, rectanglesOverlap, segmentInRect, spannedRect, squaredDistanceToSegment, type ClientPoint, type ClientRect } from "./clientGeometry";
import { drawnWireAt, drawnWiresInMarquee } from "./drawnWireHits";
import { drawnSceneIn } from "./drawnWires";

export type { ClientPoint, ClientRect };

const lanePathSelector = ".react-flow__edge .react-flow__edge-path";

interface PointMap {
  (x: number, y: number): ClientPoint;
}

/** Matrix of the path's user space to client pixels. */
type Matrix = { a: number; b: number; c: number; d: number; e: number; f: number };

/**
 * The transform React Flow gives its viewport layer: translate(tx, ty) scale(zoom),
 * read from the layer's inline style. Undefined when the path lies outside one.
 */
function viewportTransform(element: Element): { tx: number; ty: number; zoom: number; layer: Element } | undefined {
  const layer = element.closest(".react-flow__viewport");
  if (!(layer instanceof HTMLElement)) return undefined;
  const match = /translate\(\s*(-?[\d.e+-]+)px\s*,\s*(-?[\d.e+-]+)px\s*\)\s*scale\(\s*([\d.e+-]+)\s*\)/.exec(layer.style.transform);
  if (!match) return undefined;
  return { tx: Number(match[1]), ty: Number(match[2]), zoom: Number(match[3]), layer };
}

/**
 * The map from the path's own coordinates to client pixels. The engine's
 * screen matrix is trusted when its scale agrees with React Flow's zoom; some
 * web views ignore the CSS scale of HTML ancestors there, so otherwise the map
 * is built from the viewport layer's transform and the flow root's position.
 */
function clientMap(path: SVGGraphicsElement): PointMap | undefined {
  const ctm = path.getScreenCTM() as Matrix | null;
  const viewport = viewportTransform(path);
  if (ctm && (viewport === undefined || Math.abs(Math.hypot(ctm.a, ctm.b) - viewport.zoom) < 1e-3)) {
    return (x, y) => ({ x: ctm.a * x + ctm.c * y + ctm.e, y: ctm.b * x + ctm.d * y + ctm.f });
  }
  if (viewport === undefined) return undefined;
  // The lane paths are drawn in flow units; their SVG may sit anywhere inside the layer.
  const local = path.getCTM() as Matrix | null;
  const pane = viewport.layer.parentElement?.getBoundingClientRect();
  if (pane === undefined) return undefined;
  const { tx, ty, zoom } = viewport;
  const svg = path.ownerSVGElement;
  const svgOffset = svg ? offsetInLayer(svg, viewport.layer) : { x: 0, y: 0 };
  return (x, y) => {
    const fx = local ? local.a * x + local.c * y + local.e : x;
    const fy = local ? local.b * x + local.d * y + local.f : y;
    return { x: pane.left + tx + (svgOffset.x + fx) * zoom, y: pane.top + ty + (svgOffset.y + fy) * zoom };
  };
}

/** The unscaled offset of an element from the top-left of React Flow's viewport layer. */
function offsetInLayer(element: Element, layer: Element): { x: number; y: number } {
  let x = 0;
  let y = 0;
  let current: Element | null = element;
  while (current && current !== layer) {
    if (current instanceof HTMLElement) {
      x += current.offsetLeft;
      y += current.offsetTop;
      current = current.offsetParent;
      continue;
    }
    current = current.parentElement;
  }
  return { x, y };
}

/** Walks the path in straight segments of about 6 screen pixels, at most 512. */
export function samplePathSegments(
  path: SVGGeometryElement,
  zoom: number,
  visit: (from: ClientPoint, to: ClientPoint) => boolean,
): boolean {
  const toClient = clientMap(path);
  if (toClient === undefined) return false;
  const length = path.getTotalLength();
  const n = Math.min(512, Math.max(1, Math.ceil((length * zoom) / 6)));
  const first = path.getPointAtLength(0);
  let previous = toClient(first.x, first.y);
  for (let i = 1; i <= n; i += 1) {
    const at = path.getPointAtLength((length * i) / n);
    const next = toClient(at.x, at.y);
    if (visit(previous, next)) return true;
    previous = next;
  }
  return false;
}

function lanePaths(container: Element): SVGGeometryElement[] {
  return [...container.querySelectorAll(lanePathSelector)].filter(
    (element): element is SVGGeometryElement => element instanceof SVGGeometryElement,
  );
}

const wireIdOf = (path: Element): string | undefined => path.closest(".react-flow__edge")?.getAttribute("data-id") ?? undefined;

/** How near (client pixels) a Dot's centre comes to a wire to join it at the zoom. */
export const dotReach = (zoom: number) => Math.max(8, (dotSize / 2 - 3) * zoom + 3);

/** Whether a React Flow panel (toolbar, view controls, legend, minimap, hints) lies under the point. */
function panelAt(owner: Document, point: ClientPoint): boolean {
  return owner.elementsFromPoint(point.x, point.y).some((element) => element.closest(".react-flow__panel") !== null);
}

/** The wire under the point (client pixels), or undefined when none, or when a node or panel covers it. */
export function wireAtPoint(
  container: Element,
  point: ClientPoint,
  zoom: number,
  excluded?: string,
): string | undefined {
  const owner = container.ownerDocument;
  const drawn = drawnSceneIn(container);
  if (drawn) return panelAt(owner, point) ? undefined : drawnWireAt(drawn, point, dotReach(zoom), excluded);
  for (const element of owner.elementsFromPoint(point.x, point.y)) {
    if (element.closest(".react-flow__panel")) return undefined;
    const node = element.closest(".react-flow__node-task");
    if (node && node.getAttribute("data-id") !== excluded) return undefined;
  }
  const radius = dotReach(zoom);
  const box: ClientRect = { left: point.x - radius, top: point.y - radius, right: point.x + radius, bottom: point.y + radius };
  let best = radius * radius;
  let found: string | undefined;
  for (const path of lanePaths(container)) {
    if (!rectanglesOverlap(path.getBoundingClientRect(), box)) continue;
    const id = wireIdOf(path);
    if (id === undefined) continue;
    samplePathSegments(path, zoom, (from, to) => {
      const d = squaredDistanceToSegment(point, from, to);
      if (d < best || (d === best && found === undefined)) {
        best = d;
        found = id;
      }
      return best === 0;
    });
    if (best === 0) break;
  }
  return found;
}

/** The wires a marquee crosses; none when it touches a visible task node. */
export function wiresInMarquee(container: Element, start: ClientPoint, end: ClientPoint, zoom: number): Set<string> {
  const drawn = drawnSceneIn(container);
  if (drawn) return drawnWiresInMarquee(drawn, start, end);
  const marquee = spannedRect(start, end);
  const found = new Set<string>();
  for (const node of container.querySelectorAll(".react-flow__node-task")) {
    // Nodes not yet measured, and nodes far from the view (out of the layout, their boxes read as empty at the page's corner), cannot be touched.
    if (node instanceof HTMLElement && (node.style.visibility === "hidden" || node.hasAttribute("data-far"))) continue;
    if (rectanglesOverlap(node.getBoundingClientRect(), marquee)) return found;
  }
  const grown = grownRect(marquee, 1);
  for (const path of lanePaths(container)) {
    const id = wireIdOf(path);
    if (id === undefined || found.has(id)) continue;
    if (!rectanglesOverlap(path.getBoundingClientRect(), grown)) continue;
    if (samplePathSegments(path, zoom, (from, to) => segmentInRect(from, to, grown))) found.add(id);
  }
  return found;
}
