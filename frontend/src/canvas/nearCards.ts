// The elements of the cards kept near while the cards are drawn as shapes:
// they lose their far mark, and a card that stops being near gets the mark
// it should have back. The elements are found once through one walk of the
// flow and kept by id.

export type FarMarkOf = (id: string) => "gone" | "" | null;

export interface NearCards {
  /** Unmarks exactly these nodes' elements; the ones unmarked before get their mark back. */
  show: (root: HTMLElement, ids: readonly string[], markOf: FarMarkOf) => void;
  /** Forgets the elements (the culling marks every element again itself). */
  clear: () => void;
}

export function setMark(element: HTMLElement, mark: "gone" | "" | null): void {
  if (element.getAttribute("data-far") === mark) return;
  if (mark === null) element.removeAttribute("data-far");
  else element.setAttribute("data-far", mark);
}

export function createNearCards(): NearCards {
  let elements = new Map<string, HTMLElement>();
  let shown = new Map<string, HTMLElement>();

  const collect = (root: HTMLElement) => {
    elements = new Map();
    for (const element of root.querySelectorAll<HTMLElement>(".react-flow__node")) {
      const id = element.dataset.id;
      if (id !== undefined) elements.set(id, element);
    }
  };
  /** The node's element; the flow is walked again (once a call, through `fresh`) when a kept one is gone. */
  const elementOf = (root: HTMLElement, id: string, fresh: { walked: boolean }): HTMLElement | undefined => {
    const element = elements.get(id);
    if (element?.isConnected && element.dataset.id === id) return element;
    if (fresh.walked) return undefined;
    fresh.walked = true;
    collect(root);
    return elements.get(id);
  };

  return {
    show: (root, ids, markOf) => {
      const next = new Map<string, HTMLElement>();
      const fresh = { walked: false };
      for (const id of ids) {
        const element = elementOf(root, id, fresh);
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
      elements = new Map();
    },
  };
}
