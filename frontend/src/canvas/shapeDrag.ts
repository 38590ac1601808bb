// A node drag while the cards are drawn as shapes. Its steps do not go to the
// document: the canvas holds the dragged nodes' latest positions and shows
// them by moving the nodes in React Flow's own lookup, so a step costs the
// few nodes it moves, not a new node list. The positions go to the document
// once, with the drop; if the view leaves shape zoom first, the positions so
// far go as one ordinary drag step and the rest of the drag goes the
// ordinary way. The Alt key seen at any step is kept for the drop. Unless
// a box around the selection holds nodes the drag does not move, React
// Flow's store is not told of the steps either, which would have every one of
// its components look at the nodes again: the shape layer and the minimap
// follow the lookup's moves, and the canvas places the moved elements itself
// (handMoves.ts) until the store is told, at the drop or the hand-over.
//
// A drag over a large graph holds its steps the same way while the cards are
// drawn as cards (`cards`): the store is told of each step, so React Flow
// draws the moved cards and their wires from the lookup, and the canvas shows
// the frames around the moved nodes taking their drop boxes
// (dragPreviews.ts). Such a drag that started quiet at shape zoom still
// hands over when the view leaves it.
import type { NodeChange } from "@xyflow/react";

export interface Point {
  x: number;
  y: number;
}

export interface ShapeDrag {
  /** The nodes the drag moves. */
  ids: ReadonlySet<string>;
  /** Whether Alt was held at the start or at any step. */
  alt: boolean;
  /** Whether the steps are still held back from the document. */
  holding: boolean;
  /**
   * Whether, while held, the steps are shown without telling React Flow's
   * store: only what draws the lookup itself and the moved elements follow.
   */
  quiet: boolean;
  /** The dragged nodes' latest positions (relative to their parents) that the document has not had yet. */
  held: Map<string, Point>;
  /** Whether the steps are held while the cards are drawn as cards too (a large graph). */
  cards: boolean;
}

/** What to do with one list of node changes during a drag. */
export interface SortedChanges<C> {
  /** Positions to show without the document: the dragged nodes moved by this step. */
  moves: Map<string, Point>;
  /** Changes for the document. */
  pass: C[];
  /** Whether held positions are handed to the document with `pass` (the canvas first puts React Flow's nodes back as the document gave them). */
  handOver: boolean;
}

export function startShapeDrag(ids: Iterable<string>, alt: boolean, shapes: boolean, quiet = false, cards = false): ShapeDrag {
  return { ids: new Set(ids), alt, holding: shapes || cards, quiet: shapes && quiet, held: new Map(), cards };
}

/** Whether the drag holds its steps with the cards drawn as they are now (`shapes` or not). */
export function holdsAt(drag: ShapeDrag, shapes: boolean): boolean {
  return drag.holding && (shapes || (drag.cards && !drag.quiet));
}

interface ParentedNode {
  id: string;
  parentId?: string;
  selected?: boolean;
}

/**
 * Whether every selected node is one of `ids` or lies inside one of them, at
 * any depth: then a box around the selection moves with the dragged nodes.
 */
export function selectionWithin(nodes: readonly ParentedNode[], ids: ReadonlySet<string>): boolean {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  return nodes.every((node) => {
    if (!node.selected) return true;
    const seen = new Set<string>();
    for (let at: ParentedNode | undefined = node; at && !seen.has(at.id); at = at.parentId !== undefined ? byId.get(at.parentId) : undefined) {
      if (ids.has(at.id)) return true;
      seen.add(at.id);
    }
    return false;
  });
}

/** Notes the Alt key of a drag step. */
export function noteAlt(drag: ShapeDrag, alt: boolean): void {
  drag.alt = drag.alt || alt;
}

type PositionChange = Extract<NodeChange, { type: "position" }>;

const isDragMove = (drag: ShapeDrag, change: NodeChange): change is PositionChange =>
  change.type === "position" && drag.ids.has(change.id) && change.position !== undefined && typeof change.dragging === "boolean";

/** The held positions as position changes of the drag (for the ids the list does not move itself). */
function heldChanges<C extends NodeChange>(drag: ShapeDrag, dragging: boolean, except: ReadonlySet<string>): C[] {
  const changes: C[] = [];
  for (const [id, position] of drag.held) {
    if (!except.has(id)) changes.push({ id, type: "position", position, dragging } as C);
  }
  return changes;
}

/**
 * Sorts one list of node changes. While the drag holds its steps and the
 * cards are `shapes` (or the drag holds them at cards too), its moves are
 * held and every other change passes. A drop of the dragged nodes passes
 * with every position still held; so does an ordinary step once the view has
 * left shape zoom for a drag that holds only there, and from then on every
 * change passes.
 */
export function sortChanges<C extends NodeChange>(drag: ShapeDrag, changes: C[], shapes: boolean): SortedChanges<C> {
  const moves = new Map<string, Point>();
  if (!drag.holding) return { moves, pass: changes, handOver: false };
  const dropping = changes.some((change) => isDragMove(drag, change) && change.dragging === false);
  if (dropping || !holdsAt(drag, shapes)) {
    const listed = new Set<string>();
    for (const change of changes) if (isDragMove(drag, change)) listed.add(change.id);
    const pass = [...heldChanges<C>(drag, !dropping, listed), ...changes];
    const handOver = drag.held.size > 0;
    drag.held.clear();
    drag.holding = false;
    return { moves, pass, handOver };
  }
  const pass: C[] = [];
  for (const change of changes) {
    if (isDragMove(drag, change)) {
      drag.held.set(change.id, change.position!);
      moves.set(change.id, change.position!);
    } else pass.push(change);
  }
  return { moves, pass, handOver: false };
}

/** The drop still owed at the end of a drag whose held positions never went to the document. */
export function finishChanges(drag: ShapeDrag): NodeChange[] {
  if (!drag.holding) return [];
  const changes = heldChanges<NodeChange>(drag, false, new Set());
  drag.held.clear();
  drag.holding = false;
  return changes;
}
