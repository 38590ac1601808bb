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
