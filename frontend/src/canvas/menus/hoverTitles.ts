// The hover title (an element's `title`) is drawn by the system above the
// page, menus included: while a menu is open, the elements it was opened from
// keep their titles to themselves, so that none covers the menu's entries.
import { isPointAnchor, type MenuAnchor } from "./menuModel";

/**
 * The elements whose hover title could show over a menu opened at the
 * anchor: at a point, the topmost element there outside the menu and every
 * element around it; below a button, the button and everything in it.
 */
export function titledAround(anchor: MenuAnchor, menu: Element | null): Element[] {
  const found: Element[] = [];
  if (isPointAnchor(anchor)) {
    const hits = document.elementsFromPoint?.(anchor.x, anchor.y) ?? [];
    for (let element = hits.find((hit) => !menu?.contains(hit)) ?? null; element; element = element.parentElement) {
      if (element.hasAttribute("title")) found.push(element);
    }
  } else {
    if (anchor.trigger.hasAttribute("title")) found.push(anchor.trigger);
    found.push(...anchor.trigger.querySelectorAll("[title]"));
  }
  return found;
}

/**
 * Takes the hover titles of the elements away; the returned function gives
 * each back unless the element has been given another one meanwhile.
 */
export function withdrawHoverTitles(elements: readonly Element[]): () => void {
  const taken = elements.flatMap((element) => {
    const title = element.getAttribute("title");
    if (title === null) return [];
    element.removeAttribute("title");
    return [[element, title] as const];
  });
  return () => {
    for (const [element, title] of taken) if (!element.hasAttribute("title")) element.setAttribute("title", title);
  };
}
