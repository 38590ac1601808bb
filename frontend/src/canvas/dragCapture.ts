// While a node is dragged with a mouse or pen, the node's element captures
// the pointer: the browser then hands every move of the drag straight to it
// instead of looking for the element under the pointer among thousands of
// cards. Touch pointers are captured by the browser from the start.

/** The last pointer press in the canvas: what was pressed, by which pointer. */
export interface PointerPress {
  element: Element;
  pointerId: number;
  pointerType: string;
}

/** The press of a pointer-down event, when it landed on an element. */
export function pressOf(event: { target: EventTarget | null; pointerId: number; pointerType: string }): PointerPress | undefined {
  return event.target instanceof Element ? { element: event.target, pointerId: event.pointerId, pointerType: event.pointerType } : undefined;
}

/** Lets the node element under the press capture its pointer until the pointer is released. */
export function captureNodeDrag(press: PointerPress | undefined): void {
  if (!press || press.pointerType === "touch") return;
  const node = press.element.closest(".react-flow__node");
  if (!node?.isConnected || node.hasPointerCapture(press.pointerId)) return;
  try {
    node.setPointerCapture(press.pointerId);
  } catch {
    // The pointer was released in the meantime; the drag ends on its own.
  }
}
