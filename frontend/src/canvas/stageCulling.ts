// Lets code outside the canvas have every card of a shown canvas built in
// full (to copy the whole canvas), by way of the stage element: at once, or
// a few cards at a time over several tasks while far cards stay hidden.
import { flushSync } from "react-dom";
import type { CullingHold } from "./cardCulling";
import { markOf, setMark } from "./nearCards";

export interface StageCulling {
  /** Builds and shows every card at once; the returned function culls again. */
  pause: () => () => void;
  /** Stops culling without building anything yet (see `CardCulling.hold`). */
  hold: () => CullingHold;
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
 * Runs `read` with the given node elements shown as if near (their far marks
 * lifted), then hides them again before the page is drawn: a far card can be
 * measured and copied as drawn without the whole canvas being laid out.
 */
export function withCardsShown<T>(elements: readonly HTMLElement[], read: () => T): T {
  const marks = elements.map(markOf);
  for (const element of elements) setMark(element, null);
  try {
    return read();
  } finally {
    elements.forEach((element, index) => {
      if (marks[index] !== null) setMark(element, marks[index]);
    });
  }
}
