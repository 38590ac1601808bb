// When the tab strip shows in full screen: while a mouse hovers its area,
// while pinned open by the reveal button, or while something in it needs it.
import { useEffect, useRef, useState, type FocusEvent, type PointerEvent } from "react";

export interface StripReveal {
  shown: boolean;
  togglePinned: () => void;
  areaProps: {
    ref: React.RefObject<HTMLDivElement | null>;
    onPointerEnter: (event: PointerEvent<HTMLDivElement>) => void;
    onPointerLeave: () => void;
    onBlur: (event: FocusEvent<HTMLDivElement>) => void;
  };
}

/** `held`: a tab is being renamed, the reopen popup or the tab menu is open. */
export function useStripReveal(fullscreen: boolean, held: boolean): StripReveal {
  const [hover, setHover] = useState(false);
  const [pinned, setPinned] = useState(false);
  const area = useRef<HTMLDivElement | null>(null);

  // Leaving full screen forgets both.
  useEffect(() => {
    if (fullscreen) return;
    setHover(false);
    setPinned(false);
  }, [fullscreen]);

  // A press anywhere outside the area unpins it.
  useEffect(() => {
    if (!pinned) return;
    const onPress = (event: globalThis.PointerEvent) => {
      if (!(event.target instanceof Node) || !area.current?.contains(event.target)) setPinned(false);
    };
    window.addEventListener("pointerdown", onPress, true);
    return () => window.removeEventListener("pointerdown", onPress, true);
  }, [pinned]);

  return {
    shown: !fullscreen || hover || pinned || held,
    togglePinned: () => setPinned((value) => !value),
    areaProps: {
      ref: area,
      onPointerEnter: (event) => {
        if (fullscreen && event.pointerType !== "touch" && event.buttons === 0) setHover(true);
      },
      onPointerLeave: () => setHover(false),
      onBlur: (event) => {
        const next = event.relatedTarget;
        if (!(next instanceof Node) || !area.current?.contains(next)) setPinned(false);
      },
    },
  };
}
