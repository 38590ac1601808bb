// Where menus go: kept inside the window, submenus beside their parent on
// the side that fits.

/** The margin that every menu keeps from the window's edges. */
export const windowMargin = 4;

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

export function clampIntoWindow(
  left: number,
  top: number,
  size: { width: number; height: number },
  windowSize: { width: number; height: number },
): { left: number; top: number } {
  return {
    left: Math.max(windowMargin, Math.min(left, windowSize.width - size.width - windowMargin)),
    top: Math.max(windowMargin, Math.min(top, windowSize.height - size.height - windowMargin)),
  };
}

/** Moves a fixed-positioned element to that place, kept 4 pixels inside the window. */
export function placeWithinWindow(element: HTMLElement, left: number, top: number): void {
  const box = element.getBoundingClientRect();
  const place = clampIntoWindow(left, top, box, { width: window.innerWidth, height: window.innerHeight });
  element.style.left = `${place.left}px`;
  element.style.top = `${place.top}px`;
}

export interface SubmenuPlace {
  side: "right" | "left";
  left: number;
  top: number;
  /** Set when the submenu must be narrowed to the room on its side. */
  width?: number;
}

/**
 * The place of a submenu beside its parent panel: to the right when it fits
 * there or when the right has at least as much room, else to the left; it
 * overlaps its parent by 1 pixel and starts 4 pixels above the entry that
 * opened it. In a menu anchored to a button it is narrowed to the room + 1.
 */
export function submenuPlace(
  parent: Box,
  childWidth: number,
  entryTop: number,
  windowWidth: number,
  narrowToRoom: boolean,
): SubmenuPlace {
  const roomRight = windowWidth - parent.right - windowMargin;
  const roomLeft = parent.left - windowMargin;
  const side = childWidth <= roomRight || roomRight >= roomLeft ? "right" : "left";
  const room = side === "right" ? roomRight : roomLeft;
  let width = childWidth;
  let narrowed: number | undefined;
  if (narrowToRoom && width > room + 1) {
    width = Math.max(0, room + 1);
    narrowed = width;
  }
  const left = side === "right" ? parent.right - 1 : parent.left - width + 1;
  return { side, left, top: entryTop - windowMargin, width: narrowed };
}
