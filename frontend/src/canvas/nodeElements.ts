// The flow's node elements by id, found through one walk of the flow and
// kept while they stay in the page.

export interface NodeElements {
  /**
   * The node's element. A kept one still in the page is given at once;
   * otherwise the flow is walked again, at most once for each `walk` record.
   */
  get: (root: HTMLElement, id: string, walk: { done: boolean }) => HTMLElement | undefined;
  /** Forgets every element. */
  clear: () => void;
}

export function createNodeElements(): NodeElements {
  let elements = new Map<string, HTMLElement>();
  return {
    get: (root, id, walk) => {
      const element = elements.get(id);
      if (element?.isConnected && element.dataset.id === id) return element;
      if (walk.done) return undefined;
      walk.done = true;
      elements = new Map();
      for (const each of root.querySelectorAll<HTMLElement>(".react-flow__node")) {
        const key = each.dataset.id;
        if (key !== undefined) elements.set(key, each);
      }
      return elements.get(id);
    },
    clear: () => {
      elements = new Map();
    },
  };
}
