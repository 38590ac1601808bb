// Where a new node goes when no point is given: the first free one of
// fifteen slots around the view centre, clear of every task node the canvas
// shows.
import { absolutePosition, inheritedFrameState, nodeSize, nodesById, type Graph, type Point, type Size } from "../../document";

/** Gaps between slots and the clearance kept around shown task nodes, in canvas units. */
export const slotGap = { x: 32, y: 30 } as const;
export const slotClearance = 16;
/** Where a node goes when every slot is taken: the centre slot moved by this much on both axes. */
export const fallbackOffset = 28;

const rowOffsets = [0, 1, -1, 2, -2];
const columnOffsets = [0, 1, -1];

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The boxes of the task nodes the canvas shows (none hidden in a collapsed group), in canvas units. */
export function shownTaskBoxes(graph: Graph): Box[] {
  const states = inheritedFrameState(graph.nodes);
  const byId = nodesById(graph.nodes);
  const boxes: Box[] = [];
  for (const node of graph.nodes) {
    if (node.type !== "task" || states.get(node.id)?.collapsedAncestor !== undefined) continue;
    const at = absolutePosition(node, byId);
    const size = nodeSize(node);
    boxes.push({ left: at.x, top: at.y, right: at.x + size.width, bottom: at.y + size.height });
  }
  return boxes;
}

function touches(a: Box, b: Box): boolean {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

/** The candidate slots in the order they are tried: rows 0, +1, -1, +2, -2, each with columns 0, +1, -1. */
export function candidateSlots(centre: Point, size: Size): Point[] {
  const slots: Point[] = [];
  for (const row of rowOffsets) {
    for (const column of columnOffsets) {
      slots.push({ x: centre.x + column * (size.width + slotGap.x), y: centre.y + row * (size.height + slotGap.y) });
    }
  }
  return slots;
}

/** The top-left corner of the first free slot, or the centre slot moved by (28, 28) when none is free. */
export function findFreeSlot(graph: Graph, centre: Point, size: Size): Point {
  const boxes = shownTaskBoxes(graph);
  for (const slot of candidateSlots(centre, size)) {
    const grown: Box = {
      left: slot.x - slotClearance,
      top: slot.y - slotClearance,
      right: slot.x + size.width + slotClearance,
      bottom: slot.y + size.height + slotClearance,
    };
    if (!boxes.some((box) => touches(grown, box))) return slot;
  }
  return { x: centre.x + fallbackOffset, y: centre.y + fallbackOffset };
}
