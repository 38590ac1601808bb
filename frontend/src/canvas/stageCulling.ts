// Lets code outside the canvas have every card of a shown canvas built in
// full (to copy the whole canvas), by way of the stage element: at once, or
// a few cards at a time over several tasks while far cards stay hidden; and
// tells where the canvas places a node whose element is out of the layout.
import { flushSync } from "react-dom";
import type { CullingHold, ViewRect } from "./cardCulling";

export interface StageCulling {
  /** Builds and shows every card at once; the returned function culls again. */
  pause: () => () => void;
  /** Stops culling without building anything yet (see `CardCulling.hold`). */
  hold: () => CullingHold;
  /** The node's rectangle in canvas units where the canvas places it; none for a node it does not hold. */
  placed: (id: string) => ViewRect | undefined;
}

const cullings = new WeakMap<Element, StageCulling>();

/** Registers the culling of the canvas shown in the stage; the returned function unregisters it. */
export function registerStageCulling(stage: Element, culling: StageCulling): () => void {
  cullings.set(stage, culling);
  return () => {
    if (cullings.get(stage) === culling) cullings.delete(stage);
  };
}

/**
 * Builds and shows every card of the canvas in the stage before it returns;
 * the returned function lets the canvas cull far cards again.
 */
export function showEveryCard(stage: Element): () => void {
  const culling = cullings.get(stage);
  if (!culling) return () => {};
  return flushSync(() => culling.pause());
}

/**
 * Holds the culling of the canvas in the stage: each `build` puts that many
 * more cards into the page in full before it returns (hidden while far), and
 * tells how many are left; `release` lets the canvas cull again.
 */
export function holdStageCulling(stage: Element): CullingHold {
  const culling = cullings.get(stage);
  if (!culling) return { build: () => 0, release: () => {} };
  const held = flushSync(() => culling.hold());
  return { build: (count) => flushSync(() => held.build(count)), release: held.release };
}

/**
 * The rectangle in canvas units where the canvas in the stage places the
 * node: for a node element the page does not lay out (a far io card or Dot).
 */
export function placedOnStage(stage: Element, id: string): ViewRect | undefined {
  return cullings.get(stage)?.placed(id);
}
