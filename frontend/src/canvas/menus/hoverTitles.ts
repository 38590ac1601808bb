// The hover title (an element's `title`, or the `<title>` of a drawing) is
// drawn by the system above the page, menus included: while a menu is open,
// the elements it was opened from keep their titles to themselves, so that
// none covers the menu's entries.
import { isPointAnchor, type MenuAnchor } from "./menuModel";

/** What carries a hover title: an element with a `title`, or the `<title>` of a drawing. */
const titledSelector = "[title], svg title";

function isTitleOfDrawing(element: Element): boolean {
  return element instanceof SVGTitleElement;
}

/** The element's own hover title: its `title`, or the `<title>` it holds as a drawing. */
function ownTitles(element: Element): Element[] {
  if (element.hasAttribute("title")) return [element];
  if (element instanceof SVGElement) return [...element.children].filter(isTitleOfDrawing);
  return [];
}

/**
 * The elements whose hover title could show over a menu opened at the
 * anchor: at a point, the topmost element there outside the menu and every
 * element around it; a menu that belongs to one button (opened below it, or
 * on it as on a library entry or a tab) takes that button and everything in
 * it, so a title beside the point goes as well.
 */
export function titledAround(anchor: MenuAnchor, menu: Element | null): Element[] {
  const found = new Set<Element>();
  if (isPointAnchor(anchor)) {
    const hits = document.elementsFromPoint?.(anchor.x, anchor.y) ?? [];
    for (let element = hits.find((hit) => !menu?.contains(hit)) ?? null; element; element = element.parentElement) {
      for (const titled of ownTitles(element)) found.add(titled);
    }
  }
  if (!isPointAnchor(anchor) || anchor.trigger instanceof HTMLButtonElement) {
    for (const titled of ownTitles(anchor.trigger)) found.add(titled);
    for (const titled of anchor.trigger.querySelectorAll(titledSelector)) found.add(titled);
  }
  return [...found];
}

/**
 * Takes the hover titles of the elements away (a drawing's `<title>` leaves
 * its drawing); the returned function gives each back unless the element has
 * been given another one meanwhile.
 */
export function withdrawHoverTitles(elements: readonly Element[]): () => void {
  const restores = elements.flatMap((element) => {
    if (isTitleOfDrawing(element)) {
      const drawing = element.parentNode;
      if (!drawing) return [];
      const next = element.nextSibling;
      element.remove();
      return [
        () => {
          if (element.parentNode || !drawing.isConnected) return;
          drawing.insertBefore(element, next?.parentNode === drawing ? next : null);
        },
      ];
    }
    const title = element.getAttribute("title");
    if (title === null) return [];
    element.removeAttribute("title");
    return [
      () => {
        if (!element.hasAttribute("title")) element.setAttribute("title", title);
      },
    ];
  });
  return () => {
    for (const restore of restores) restore();
  };
}
