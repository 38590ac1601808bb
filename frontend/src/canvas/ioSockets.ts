// Where an expanded io card's sockets are, worked out from the card's layout
// rules instead of read from the page: each socket sits at the middle of its
// port row (below the heading and half the port list's padding), centred on
// the card's left edge for inputs and its right edge for outputs. React Flow
// draws the wires from these places while a card far from the view is not
// laid out at all, and measures the same places once it is.
import type { NodeHandle, Position } from "@xyflow/react";
import { nodeHeaderHeight, nodeWidth, portListPadding, portRowHeight, type Port } from "../document";

/** The sockets' size on the canvas (the style sheet's `.node-socket`). */
export const socketSize = 14;

/** The socket places of an expanded io card with these ports, in flow units from the card's corner. */
export function ioSocketPlaces(inputs: readonly Port[], outputs: readonly Port[]): NodeHandle[] {
  const places: NodeHandle[] = [];
  const top = nodeHeaderHeight + portListPadding / 2 + portRowHeight / 2 - socketSize / 2;
  inputs.forEach((port, row) => {
    places.push({ id: port.id, type: "target", position: "left" as Position, x: -socketSize / 2, y: top + portRowHeight * row, width: socketSize, height: socketSize });
  });
  outputs.forEach((port, row) => {
    places.push({ id: port.id, type: "source", position: "right" as Position, x: nodeWidth - socketSize / 2, y: top + portRowHeight * row, width: socketSize, height: socketSize });
  });
  return places;
}
