// A popup list that hangs below its own button: open and close, focus on
// opening, keyboard movement among its entries and closing from outside.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type FocusEvent, type KeyboardEvent, type MouseEvent } from "react";
import { titledAround, withdrawHoverTitles } from "./menus/hoverTitles";

/** The enabled buttons inside an element, in document order. */
export function focusableMenuButtons(element: Element | null): HTMLButtonElement[] {
  if (!element) return [];
  return [...element.querySelectorAll("button")].filter((button) => !button.disabled);
}

/** Moves the focus among the buttons for ArrowDown, ArrowUp, Home and End; false for any other key. */
export function moveMenuFocus(element: Element | null, key: string): boolean {
  if (key !== "ArrowDown" && key !== "ArrowUp" && key !== "Home" && key !== "End") return false;
  const buttons = focusableMenuButtons(element);
  if (buttons.length === 0) return true;
  const current = buttons.indexOf(document.activeElement as HTMLButtonElement);
  let next: number;
  if (key === "Home") next = 0;
  else if (key === "End") next = buttons.length - 1;
  else if (key === "ArrowDown") next = current < 0 ? 0 : (current + 1) % buttons.length;
  else next = current < 0 ? buttons.length - 1 : (current - 1 + buttons.length) % buttons.length;
  buttons[next].focus();
  return true;
}

export interface PopupMenu {
  shown: boolean;
  dismiss: () => void;
  anchorProps: {
    ref: React.RefObject<HTMLDivElement | null>;
    onBlur: (event: FocusEvent<HTMLElement>) => void;
  };
  triggerProps: {
    ref: React.RefObject<HTMLButtonElement | null>;
    disabled: boolean;
    "aria-haspopup": "menu";
    "aria-expanded": boolean;
    "aria-controls"?: string;
    onClick: (event: MouseEvent<HTMLButtonElement>) => void;
    onKeyDown: (event: KeyboardEvent<HTMLButtonElement>) => void;
  };
  menuProps: {
    ref: React.RefObject<HTMLDivElement | null>;
    id: string;
    role: "menu";
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
  };
}

export function usePopupMenu(disabled = false, initialFocus = 0): PopupMenu {
  const [open, setOpen] = useState(false);
  const focusIndex = useRef(0);
  const anchor = useRef<HTMLDivElement | null>(null);
  const trigger = useRef<HTMLButtonElement | null>(null);
  const menu = useRef<HTMLDivElement | null>(null);
  const id = useId();
  const shown = open && !disabled;

  useEffect(() => {
    if (!shown) return;
    const buttons = focusableMenuButtons(menu.current);
    const index = focusIndex.current < 0 ? buttons.length - 1 : focusIndex.current;
    buttons[index]?.focus();
  }, [shown]);

  useEffect(() => {
    if (disabled) setOpen(false);
  }, [disabled]);

  // The button's hover title goes while its popup hangs below it.
  useLayoutEffect(() => {
    if (!shown || !trigger.current) return;
    return withdrawHoverTitles(titledAround({ trigger: trigger.current }, menu.current));
  }, [shown]);

  useEffect(() => {
    if (!shown) return;
    const onPress = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !anchor.current?.contains(event.target)) setOpen(false);
    };
    window.addEventListener("pointerdown", onPress, true);
    return () => window.removeEventListener("pointerdown", onPress, true);
  }, [shown]);

  const dismiss = useCallback(() => {
    setOpen(false);
    trigger.current?.focus({ preventScroll: true });
  }, []);

  const onMenuKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      dismiss();
      return;
    }
    if (event.key === "Tab") {
      dismiss();
      return;
    }
    if (moveMenuFocus(menu.current, event.key)) {
      event.preventDefault();
      event.stopPropagation();
    }
  };

  return {
    shown,
    dismiss,
    anchorProps: {
      ref: anchor,
      onBlur: (event) => {
        const next = event.relatedTarget;
        if (!(next instanceof Node) || !anchor.current?.contains(next)) setOpen(false);
      },
    },
    triggerProps: {
      ref: trigger,
      disabled,
      "aria-haspopup": "menu",
      "aria-expanded": shown,
      "aria-controls": shown ? id : undefined,
      onClick: () => {
        focusIndex.current = initialFocus;
        setOpen((value) => !value);
      },
      onKeyDown: (event) => {
        if (shown || (event.key !== "ArrowDown" && event.key !== "ArrowUp")) return;
        event.preventDefault();
        event.stopPropagation();
        focusIndex.current = event.key === "ArrowDown" ? 0 : -1;
        setOpen(true);
      },
    },
    menuProps: { ref: menu, id, role: "menu", onKeyDown: onMenuKeyDown },
  };
}
