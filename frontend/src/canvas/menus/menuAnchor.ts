// Turns a context-menu request, from a pointer or from the keyboard, into the
// place where a menu opens.
import type { MenuAnchor } from "./menuModel";

interface ContextRequest {
  button: number;
  clientX: number;
  clientY: number;
  currentTarget: EventTarget | null;
  preventDefault(): void;
  stopPropagation(): void;
}

/**
 * A secondary click, or any request with a point, opens at that point; a
 * keyboard request (reported at 0, 0) opens below the left end of the
 * element that handles it. The event is consumed either way.
 */
export function menuAnchorFromEvent(event: ContextRequest): MenuAnchor {
  event.preventDefault();
  event.stopPropagation();
  const handler = event.currentTarget;
  const trigger = handler instanceof HTMLElement ? handler : document.body;
  if (event.button === 2 || event.clientX !== 0 || event.clientY !== 0) {
    return { x: event.clientX, y: event.clientY, trigger };
  }
  const box = trigger.getBoundingClientRect();
  return { x: box.left, y: box.bottom, trigger };
}
