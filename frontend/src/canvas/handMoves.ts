// The elements a drag moves while React Flow is not told of its steps (a
// drag at shape zoom moves nodes in React Flow's lookup alone): a node's
// element that is in the page (a card kept near) and the box around several
// selected nodes are moved here, as React Flow itself would place them. Each
// element's placement as React Flow last wrote it is kept, and put back
// before React Flow is told, so React Flow writes its own again wherever it
// differs.
import { getInternalNodesBounds } from "@xyflow/system";
import { createNodeElements } from "./nodeElements";
import type { SnapLookupNode } from "./snapRecord";

export interface HandMoves {
  /**
   * Places the elements of the nodes `ids` where the lookup has them, and
   * with `box` the selection box around the selected nodes under the
   * transform (the selected nodes are found at the first such call).
   */
  move: (root: HTMLElement, lookup: ReadonlyMap<string, SnapLookupNode>, ids: ReadonlySet<string>, transform: readonly [number, number, number], box: boolean) => void;
  /** Puts back every element's placement as React Flow last wrote it. */
  restore: () => void;
}

/** A node element's placement, as React Flow writes it. */
const nodePlacement = (node: SnapLookupNode): string => {
  const at = node.internals.positionAbsolute;
  return `translate(${at.x}px,${at.y}px)`;
};

/** The selection box's placement around the nodes, as React Flow writes it; undefined when they have no box. */
function selectionPlacement(nodes: ReadonlyMap<string, SnapLookupNode>, transform: readonly [number, number, number]): string | undefined {
  const { x, y, width, height } = getInternalNodesBounds(nodes as Parameters<typeof getInternalNodesBounds>[0]);
  if (!Number.isFinite(width) || !Number.isFinite(height)) return undefined;
  return `translate(${transform[0]}px,${transform[1]}px) scale(${transform[2]}) translate(${x}px,${y}px)`;
}

export function createHandMoves(): HandMoves {
  // The node elements in the page by id, found at the drag's first step (the
  // flow is walked at most once a drag: React Flow, not told of the steps,
  // mounts no node element in the meantime).
  const elements = createNodeElements();
  let walk = { done: false };
  // The placement React Flow last wrote, of each element moved here.
  const written = new Map<HTMLElement, string>();
  // The selected nodes, found once a drag while the selection box shows.
  let selected: string[] | undefined;

  const place = (element: HTMLElement, placement: string) => {
    if (!written.has(element)) written.set(element, element.style.transform);
    if (element.style.transform !== placement) element.style.transform = placement;
  };

  return {
    move: (root, lookup, ids, transform, box) => {
      for (const id of ids) {
        const node = lookup.get(id);
        const element = node && elements.get(root, id, walk);
        if (!node || !element) continue;
        place(element, nodePlacement(node));
      }
      if (!box) return;
      if (!selected) {
        const found: string[] = (selected = []);
        lookup.forEach((node) => {
          if (node.selected) found.push(node.id);
        });
      }
      const boxElement = root.querySelector<HTMLElement>(".react-flow__nodesselection");
      const nodes = new Map<string, SnapLookupNode>();
      for (const id of selected) {
        const node = lookup.get(id);
        if (node) nodes.set(id, node);
      }
      const placement = boxElement && nodes.size > 0 ? selectionPlacement(nodes, transform) : undefined;
      if (boxElement && placement) place(boxElement, placement);
    },
    restore: () => {
      for (const [element, placement] of written) {
        if (element.style.transform !== placement) element.style.transform = placement;
      }
      written.clear();
      selected = undefined;
      elements.clear();
      walk = { done: false };
    },
  };
}
