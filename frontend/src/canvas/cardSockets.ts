// Where a card's sockets are, worked out from the card's layout rules instead
// of read from the page. React Flow draws the wires of a card from these
// places while the card is not laid out (a far card of a large graph is not
// even in the page) and measures the same places once it is.
//
// An expanded card with a port list (io, image, titled table) has each socket
// at the middle of its port row (below the heading and half the port list's
// padding), centred on the card's left edge for inputs and its right edge for
// outputs. A collapsed card or frame stacks its sockets at the middle of each
// side; an expanded comment at the middle of its body, below the heading; a
// Dot inside its own box. An expanded frame has none.
import type { NodeHandle, Position } from "@xyflow/react";
import { nodeHeaderHeight, nodeSize, nodeWidth, portListPadding, portRowHeight, type Port, type TaskNode, type Size } from "../document";

/** The sockets' size on the canvas (the style sheet's `.node-socket`). */
export const socketSize = 14;
/** A Dot's sockets: narrow bars inset from its sides (the style sheet's `.dot-card .node-socket`). */
const dotSocket = { width: 5, height: 14, inset: 5.5 };

function place(port: Port, direction: "inputs" | "outputs", x: number, y: number, width = socketSize, height = socketSize): NodeHandle {
  return direction === "inputs"
    ? { id: port.id, type: "target", position: "left" as Position, x, y, width, height }
    : { id: port.id, type: "source", position: "right" as Position, x, y, width, height };
}

/** The socket places of an expanded card with a port list and these ports, in flow units from the card's corner. */
export function ioSocketPlaces(inputs: readonly Port[], outputs: readonly Port[], width = nodeWidth): NodeHandle[] {
  const top = nodeHeaderHeight + portListPadding / 2 + portRowHeight / 2 - socketSize / 2;
  const handles: NodeHandle[] = [];
  for (let row = 0; row < inputs.length; row += 1) handles.push(place(inputs[row], "inputs", -socketSize / 2, top + portRowHeight * row));
  for (let row = 0; row < outputs.length; row += 1) handles.push(place(outputs[row], "outputs", width - socketSize / 2, top + portRowHeight * row));
  return handles;
}

/** Every socket on the card's sides at the same height: the middle of the band from `top` to the card's bottom. */
function sideSocketPlaces(inputs: readonly Port[], outputs: readonly Port[], size: Size, top = 0): NodeHandle[] {
  const y = top + (size.height - top) / 2 - socketSize / 2;
  const handles: NodeHandle[] = [];
  for (const port of inputs) handles.push(place(port, "inputs", -socketSize / 2, y));
  for (const port of outputs) handles.push(place(port, "outputs", size.width - socketSize / 2, y));
  return handles;
}

export interface CardFootprint {
  size: Size;
  handles: NodeHandle[];
}

/**
 * A collapsed frame's sockets sit inside its border (the style sheet's 1.5
 * pixels, which the browser draws as one device pixel on a plain screen).
 */
const frameBorder = 1;

/** The socket places of a frame: its proxy sockets while collapsed, none while expanded. */
export function frameSocketPlaces(collapsed: boolean, size: Size, proxyInputs: readonly Port[], proxyOutputs: readonly Port[]): NodeHandle[] {
  if (!collapsed) return [];
  const inner = { width: size.width - 2 * frameBorder, height: size.height - 2 * frameBorder };
  return sideSocketPlaces(proxyInputs, proxyOutputs, inner).map((handle) => ({ ...handle, x: handle.x + frameBorder, y: handle.y + frameBorder }));
}

/**
 * The size and socket places of a task node's card, when its layout rules fix
 * them (undefined for a card whose sockets only the page can tell: a table
 * without its heading).
 */
export function cardFootprint(node: TaskNode): CardFootprint | undefined {
  const size = nodeSize(node);
  const { kind, collapsed, inputs, outputs } = node.data;
  if (kind === "dot") {
    const y = (size.height - dotSocket.height) / 2;
    const handles: NodeHandle[] = [];
    for (const port of inputs) handles.push(place(port, "inputs", dotSocket.inset - dotSocket.width / 2, y, dotSocket.width, dotSocket.height));
    for (const port of outputs) handles.push(place(port, "outputs", size.width - dotSocket.inset - dotSocket.width / 2, y, dotSocket.width, dotSocket.height));
    return { size, handles };
  }
  if (collapsed) return { size, handles: sideSocketPlaces(inputs, outputs, size) };
  if (kind === "comment") return { size, handles: sideSocketPlaces(inputs, outputs, size, nodeHeaderHeight) };
  if (kind === "table" && node.data.table?.showTitle === false) return undefined;
  return { size, handles: ioSocketPlaces(inputs, outputs, size.width) };
}
