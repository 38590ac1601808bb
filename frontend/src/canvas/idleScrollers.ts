// The scrolling parts of the cards (a table's grid, a comment's note) scroll
// while the pointer is over them or the focus is inside them; otherwise they
// clip their content at the place it was scrolled to. In the desktop web
// view a part that can scroll gets a compositing layer of its own, and the
// flow's moving viewport around it then one too, with every card near it:
// the web view's compositor, drawing on the processor, goes over those
// layers on every step of a pan or a drag, which then costs as much again.
// Only where scrollbars take no room (overlay scrollbars, as the web view
// has them) does this leave the cards looking as they did: an idle overlay
// scrollbar is not shown anyway. Elsewhere the parts scroll as always. The
// stage carries the attribute "data-idle-scrollers" where this is done
// (canvas.css).

let noRoom: boolean | undefined;

/** Whether this browser's scrollbars are drawn over the content instead of taking room beside it (found once). */
export function scrollbarsTakeNoRoom(): boolean {
  if (noRoom !== undefined) return noRoom;
  if (typeof document === "undefined" || !document.body) return false;
  const probe = document.createElement("div");
  probe.style.cssText = "position:absolute;left:-1000px;top:-1000px;width:100px;height:100px;overflow:scroll;visibility:hidden";
  document.body.append(probe);
  noRoom = probe.offsetWidth > 0 && probe.offsetWidth === probe.clientWidth;
  probe.remove();
  return noRoom;
}
