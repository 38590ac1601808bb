// The elements of the cards kept near while the cards are drawn as shapes:
// they lose their far mark, and a card that stops being near gets the mark
// it should have back. The elements are found through nodeElements.ts, at
// most one walk of the flow a call.
import { createNodeElements } from "./nodeElements";

export type FarMarkOf = (id: string) => "gone" | "" | null;

export interface NearCards {
  /** Unmarks exactly these nodes' elements; the ones unmarked before get their mark back. */
  show: (root: HTMLElement, ids: readonly string[], markOf: FarMarkOf) => void;
  /** Forgets the elements (the culling marks every element again itself). */
  clear: () => void;
}

/** The far mark a node element carries: "gone" (out of the layout), "" (hidden) or none. */
export function markOf(element: HTMLElement): "gone" | "" | null {
  return element.getAttribute("data-far") as "gone" | "" | null;
}

export function setMark(element: HTMLElement, mark: "gone" | "" | null): void {
  if (element.getAttribute("data-far") === mark) return;
  if (mark === null) element.removeAttribute("data-far");
  else element.setAttribute("data-far", mark);
}

export function createNearCards(): NearCards {
  const elements = createNodeElements();
  let shown = new Map<string, HTMLElement>();

  return {
    show: (root, ids, markOf) => {
      const next = new Map<string, HTMLElement>();
      const walk = { done: false };
      for (const id of ids) {
        const element = elements.get(root, id, walk);
        if (!element) continue;
        next.set(id, element);
        setMark(element, null);
      }
      for (const [id, element] of shown) {
        if (next.get(id) !== element && element.isConnected) setMark(element, markOf(id));
      }
      shown = next;
    },
    clear: () => {
      shown = new Map();
      elements.clear();
    },
  };
}
