// Keeps an element above an on-screen keyboard: where the page has a visual
// viewport, the element's bottom offset grows by as much as the visual
// viewport's bottom edge covers it. Measured at once and at most once per
// animation frame after a resize or scroll.
import { useEffect, type RefObject } from "react";

export function useKeyboardLift(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const viewport = window.visualViewport;
    const element = ref.current;
    if (!viewport || !element) return;
    let lift = 0;
    let base = 0;
    let frame = 0;
    const measure = () => {
      frame = 0;
      if (lift === 0) base = parseFloat(getComputedStyle(element).bottom) || 0;
      const bottom = element.getBoundingClientRect().bottom + lift;
      const covered = Math.max(0, bottom - (viewport.offsetTop + viewport.height));
      if (covered === lift) return;
      lift = covered;
      if (covered > 0) element.style.bottom = `${base + covered}px`;
      else element.style.removeProperty("bottom");
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    measure();
    viewport.addEventListener("resize", schedule);
    viewport.addEventListener("scroll", schedule);
    window.addEventListener("resize", schedule);
    window.addEventListener("scroll", schedule);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      viewport.removeEventListener("resize", schedule);
      viewport.removeEventListener("scroll", schedule);
      window.removeEventListener("resize", schedule);
      window.removeEventListener("scroll", schedule);
      element.style.removeProperty("bottom");
    };
  }, [ref]);
}
