// Lets code outside the canvas have every card of a shown canvas built in
// full for a moment (to copy the whole canvas), by way of the stage element.
import { flushSync } from "react-dom";

const pauses = new WeakMap<Element, () => () => void>();

/** Registers the culling pause of the canvas shown in the stage; the returned function unregisters it. */
export function registerStageCulling(stage: Element, pause: () => () => void): () => void {
  pauses.set(stage, pause);
  return () => {
    if (pauses.get(stage) === pause) pauses.delete(stage);
  };
}

/**
 * Builds and shows every card of the canvas in the stage before it returns;
 * the returned function lets the canvas cull far cards again.
 */
export function showEveryCard(stage: Element): () => void {
  const pause = pauses.get(stage);
  if (!pause) return () => {};
  let resume: () => void = () => {};
  flushSync(() => {
    resume = pause();
  });
  return resume;
}
