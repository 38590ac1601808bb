// How a card learns whether it is still a sketch: the canvas hands its
// culling down, and each card listens for its own node only.
import { createContext, useCallback, useContext, useSyncExternalStore } from "react";
import { noCulling, type CardCulling } from "./cardCulling";

export const CardCullingContext = createContext<CardCulling>(noCulling);

/** Whether the node's card is still to be drawn as a sketch (where it has one): the view has not yet come near it. */
export function useSketchCard(id: string): boolean {
  const culling = useContext(CardCullingContext);
  const subscribe = useCallback((listener: () => void) => culling.subscribe(id, listener), [culling, id]);
  const isSketch = useCallback(() => culling.isSketch(id), [culling, id]);
  return useSyncExternalStore(subscribe, isSketch, isSketch);
}

/**
 * Marks the node element holding a sketch ("data-sketch"), for as long as it
 * holds it: the style sheet keeps that node out of the layout. A mark on the
 * node itself costs the browser less to follow than a rule that looks into
 * every node for a sketch, as hundreds of sketches can come in one frame.
 */
export function markSketchNode(sketch: HTMLElement | null): (() => void) | void {
  const node = sketch?.parentElement;
  if (!node) return;
  node.setAttribute("data-sketch", "");
  return () => node.removeAttribute("data-sketch");
}
