// The elements a drag moves while React Flow is not told of its steps (a
// drag at shape zoom moves nodes in React Flow's lookup alone): a node's
// element that is in the page (a card kept near) and the box around several
// selected nodes are moved here, as React Flow itself would place them. Each
// element's placement as React Flow last wrote it is kept, and put back
// before React Flow is told, so React Flow writes its own again wherever it
// differs.
import { getInternalNodesBounds } from "@xyflow/system";
import type { SnapLookupNode } from "./snapRecord";

export interface HandMoves {
  /**
   * Places the elements of the nodes `ids` where the lookup has them, and
   * with `box` the selection box around the selected ones among them under
   * the transform (every selected node must be among them).
   */
  move: (root: HTMLElement, lookup: ReadonlyMap<string, SnapLookupNode>, ids: ReadonlySet<string>, transform: readonly [number, number, number], box: boolean) => void;
  /** Puts back every element's placement as React Flow last wrote it. */
  restore: () => void;
}

/** A node element's placement, as React Flow writes it. */
export const nodePlacement = (node: SnapLookupNode): string => {
  const at = node.internals.positionAbsolute;
  return `translate(${at.x}px,${at.y}px)`;
};

/** The selection box's placement around the nodes, as React Flow writes it; undefined when they have no box. */
export function selectionPlacement(nodes: ReadonlyMap<string, SnapLookupNode>, transform: readonly [number, number, number]): string | undefined {
  const { x, y, width, height } = getInternalNodesBounds(nodes as Parameters<typeof getInternalNodesBounds>[0]);
  if (!Number.isFinite(width) || !Number.isFinite(height) || (width === 0 && height === 0)) return undefined;
  return `translate(${transform[0]}px,${transform[1]}px) scale(${transform[2]}) translate(${x}px,${y}px)`;
}

export function createHandMoves(): HandMoves {
  // The element of each node met so far, by id (null: none in the page).
  let elements = new Map<string, HTMLElement | null>();
  let walked = false;
  // The placement React Flow last wrote, of each element moved here.
  const written = new Map<HTMLElement, string>();
  // The selected nodes among those moved, while the selection box shows.
  const selected = new Map<string, SnapLookupNode>();

  const collect = (root: HTMLElement) => {
    elements = new Map();
    for (const element of root.querySelectorAll<HTMLElement>(".react-flow__node")) {
      const id = element.dataset.id;
      if (id !== undefined) elements.set(id, element);
    }
    walked = true;
  };
  /** The node's element in the page; the flow is walked once a drag, and again when a kept element is gone. */
  const elementOf = (root: HTMLElement, id: string): HTMLElement | undefined => {
    let element = elements.get(id);
    if (element === undefined && !walked) {
      collect(root);
      element = elements.get(id);
    }
    if (element && !(element.isConnected && element.dataset.id === id)) {
      collect(root);
      element = elements.get(id);
    }
    return element ?? undefined;
  };
  const place = (element: HTMLElement, placement: string) => {
    if (!written.has(element)) written.set(element, element.style.transform);
    if (element.style.transform !== placement) element.style.transform = placement;
  };

  return {
    move: (root, lookup, ids, transform, box) => {
      for (const id of ids) {
        const node = lookup.get(id);
        const element = node && elementOf(root, id);
        if (!node || !element) continue;
        place(element, nodePlacement(node));
        if (node.selected) selected.set(id, node);
        else selected.delete(id);
      }
      const boxElement = box && selected.size > 0 ? root.querySelector<HTMLElement>(".react-flow__nodesselection") : null;
      const placement = boxElement ? selectionPlacement(selected, transform) : undefined;
      if (boxElement && placement) place(boxElement, placement);
    },
    restore: () => {
      for (const [element, placement] of written) {
        if (element.style.transform !== placement) element.style.transform = placement;
      }
      written.clear();
      selected.clear();
      elements = new Map();
      walked = false;
    },
  };
}
