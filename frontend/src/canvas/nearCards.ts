// The elements of the cards that stay in the layout while the cards are
// drawn as shapes: each carries the attribute "data-near" (the style sheet
// takes every other task card out of the layout) and none of the far marks.
// The elements are found once through one walk of the flow and kept by id.

export interface NearCards {
  /** Gives exactly these nodes' elements the mark; the others lose it. */
  show: (root: HTMLElement, ids: readonly string[]) => void;
  /** Takes the mark off every element and forgets them. */
  clear: () => void;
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
    show: (root, ids) => {
      const next = new Map<string, HTMLElement>();
      const fresh = { walked: false };
      for (const id of ids) {
        const element = elementOf(root, id, fresh);
        if (!element) continue;
        next.set(id, element);
        if (element.hasAttribute("data-far")) element.removeAttribute("data-far");
        if (!element.hasAttribute("data-near")) element.setAttribute("data-near", "");
      }
      for (const [id, element] of shown) {
        if (next.get(id) !== element) element.removeAttribute("data-near");
      }
      shown = next;
    },
    clear: () => {
      for (const element of shown.values()) element.removeAttribute("data-near");
      shown = new Map();
      elements = new Map();
    },
  };
}
