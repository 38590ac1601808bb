// Which wire lies under a point and which wires a marquee crosses, on a
// canvas whose wires are drawn as shapes: the same tests as on the wires in
// the page (hitTesting.ts), run over the lane curves the shape layer draws
// and the boxes of the cards drawn over them, in client pixels. No element
// is read.
import { grownRect, rectanglesOverlap, segmentInRect, spannedRect, squaredDistanceToSegment, type ClientPoint, type ClientRect } from "./clientGeometry";
import { walkCurve, type Bounds, type LaneCurve, type Point } from "./wireCurves";

/** A wire as drawn: its lanes and a box holding them, in flow units. */
export interface DrawnWire {
  id: string;
  lanes: readonly LaneCurve[];
  box: Bounds;
}

/** A card drawn over the wires, in flow units. */
export interface DrawnCard {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * What the tests read of a canvas drawn as shapes: its wires in drawing
 * order, its shown task cards, and the flow's place in client pixels (a
 * flow point p lies at origin + p × zoom).
 */
export interface DrawnScene {
  wires: readonly DrawnWire[];
  cards: readonly DrawnCard[];
  origin: ClientPoint;
  zoom: number;
}

const toClient = (scene: DrawnScene) => (point: Point): ClientPoint => ({ x: scene.origin.x + point.x * scene.zoom, y: scene.origin.y + point.y * scene.zoom });

function clientBox(scene: DrawnScene, box: Bounds): ClientRect {
  const { origin, zoom } = scene;
  return { left: origin.x + box.left * zoom, top: origin.y + box.top * zoom, right: origin.x + box.right * zoom, bottom: origin.y + box.bottom * zoom };
}

const cardBox = (scene: DrawnScene, card: DrawnCard): ClientRect =>
  clientBox(scene, { left: card.x, top: card.y, right: card.x + card.width, bottom: card.y + card.height });

/** Whether a card other than `excluded` covers the point. */
export function cardAt(scene: DrawnScene, point: ClientPoint, excluded?: string): boolean {
  const spot = { left: point.x, top: point.y, right: point.x, bottom: point.y };
  return scene.cards.some((card) => card.id !== excluded && rectanglesOverlap(cardBox(scene, card), spot));
}

/**
 * The wire whose drawn lanes come nearest the point within `radius` client
 * pixels (the first drawn among equally near ones; one exactly on the radius
 * counts), or undefined when none does or a card other than `excluded` covers
 * the point.
 */
export function drawnWireAt(scene: DrawnScene, point: ClientPoint, radius: number, excluded?: string): string | undefined {
  if (cardAt(scene, point, excluded)) return undefined;
  const box: ClientRect = { left: point.x - radius, top: point.y - radius, right: point.x + radius, bottom: point.y + radius };
  const map = toClient(scene);
  let best = radius * radius;
  let found: string | undefined;
  for (const wire of scene.wires) {
    if (!rectanglesOverlap(clientBox(scene, wire.box), box)) continue;
    for (const lane of wire.lanes) {
      walkCurve(lane, scene.zoom, map, (from, to) => {
        const d = squaredDistanceToSegment(point, from, to);
        if (d < best || (d === best && found === undefined)) {
          best = d;
          found = wire.id;
        }
        return best === 0;
      });
      if (best === 0) return found;
    }
  }
  return found;
}

/**
 * The wires a marquee between two client corners crosses (grown by a pixel
 * on every side); none when it touches a shown task card.
 */
export function drawnWiresInMarquee(scene: DrawnScene, start: ClientPoint, end: ClientPoint): Set<string> {
  const marquee = spannedRect(start, end);
  const found = new Set<string>();
  if (scene.cards.some((card) => rectanglesOverlap(cardBox(scene, card), marquee))) return found;
  const grown = grownRect(marquee, 1);
  const map = toClient(scene);
  for (const wire of scene.wires) {
    if (found.has(wire.id) || !rectanglesOverlap(clientBox(scene, wire.box), grown)) continue;
    if (wire.lanes.some((lane) => walkCurve(lane, scene.zoom, map, (from, to) => segmentInRect(from, to, grown)))) found.add(wire.id);
  }
  return found;
}
