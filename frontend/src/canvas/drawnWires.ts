// The wires of a canvas while it draws them as shapes, for the hit tests:
// each canvas registers, by its stage element, how to read the curves it
// draws and the cards drawn over them, so that a test given the stage or
// the flow's root element (the root component's drop of a library Dot, the
// canvas's own Dot drag and marquee) walks those curves instead of the
// page's wire elements, of which there are none meanwhile.
import type { DrawnCard, DrawnScene } from "./drawnWireHits";
import { createWireShapes, type ShapeWire, type WireEnds } from "./farShapes";
import { flowRoot, flowView, lookupRevision, nodeLookup, type FlowStore } from "./flowInternals";
import { lookupRect } from "./snapRecord";

const sources = new WeakMap<Element, () => DrawnScene | undefined>();

/** Registers how to read the drawn wires of the canvas in the stage; the returned function unregisters it. */
export function registerDrawnWires(stage: Element, scene: () => DrawnScene | undefined): () => void {
  sources.set(stage, scene);
  return () => {
    if (sources.get(stage) === scene) sources.delete(stage);
  };
}

/**
 * The drawn wires of the canvas in or around the container (its stage, or
 * an element inside the stage), while the canvas draws its wires as shapes;
 * undefined while the page holds its wires as elements.
 */
export function drawnSceneIn(container: Element): DrawnScene | undefined {
  const stage = container.closest(".stage") ?? container.querySelector(".stage");
  return stage ? sources.get(stage)?.() : undefined;
}

/**
 * Reads the drawn wires of a canvas from React Flow's store and the shown
 * wires, while `drawn()` tells that they are drawn as shapes: each wire's
 * lanes between its nodes as the lookup holds them now (also while a drag
 * moves them there), and the shown task cards. The wires and cards are
 * worked out again only after the nodes or wires changed.
 */
export function createDrawnScene(store: FlowStore, wires: () => readonly WireEnds[], drawn: () => boolean): () => DrawnScene | undefined {
  const shapeOf = createWireShapes();
  let kept: { list: unknown; moves: number; wires: readonly WireEnds[]; shapes: ShapeWire[]; cards: DrawnCard[] } | undefined;
  return () => {
    const root = flowRoot(store);
    if (!drawn() || !root) return undefined;
    const { list, moves } = lookupRevision(store);
    const shown = wires();
    if (!kept || kept.list !== list || kept.moves !== moves || kept.wires !== shown) {
      const lookup = nodeLookup(store);
      const shapes: ShapeWire[] = [];
      for (const wire of shown) {
        const shape = shapeOf(wire, lookup);
        if (shape) shapes.push(shape);
      }
      const cards: DrawnCard[] = [];
      lookup.forEach((node) => {
        if (node.type !== "task" || node.hidden) return;
        cards.push({ id: node.id, ...lookupRect(node) });
      });
      kept = { list, moves, wires: shown, shapes, cards };
    }
    const box = root.getBoundingClientRect();
    const [x, y, zoom] = flowView(store).transform;
    return { wires: kept.shapes, cards: kept.cards, origin: { x: box.left + x, y: box.top + y }, zoom };
  };
}
