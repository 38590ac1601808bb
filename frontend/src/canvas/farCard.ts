// How a card learns whether it lies far outside the view: the canvas hands
// its culling down, and each card listens for its own node only.
import { createContext, useCallback, useContext, useSyncExternalStore } from "react";
import { noCulling, type CardCulling } from "./cardCulling";

export const CardCullingContext = createContext<CardCulling>(noCulling);

/** Whether the node's card lies far outside the view (drawn as a sketch where it can be). */
export function useFarCard(id: string): boolean {
  const culling = useContext(CardCullingContext);
  const subscribe = useCallback((listener: () => void) => culling.subscribe(id, listener), [culling, id]);
  const isFar = useCallback(() => culling.isFar(id), [culling, id]);
  return useSyncExternalStore(subscribe, isFar, isFar);
}
