// The modal behaviour every dialog of the shell shares: shown modally once
// mounted, Escape and a click on the backdrop ask the parent to close it.
import { useLayoutEffect, useRef, type MouseEvent, type RefObject, type SyntheticEvent } from "react";

export interface ModalDialogHandlers {
  onCancel: (event: SyntheticEvent<HTMLDialogElement>) => void;
  onClick: (event: MouseEvent<HTMLDialogElement>) => void;
}

/** A click on the dialog element itself outside its box: the backdrop. */
export function isBackdropClick(event: MouseEvent<HTMLDialogElement>): boolean {
  const dialog = event.currentTarget;
  if (event.target !== dialog) return false;
  const box = dialog.getBoundingClientRect();
  const { clientX: x, clientY: y } = event;
  return x < box.left || x >= box.right || y < box.top || y >= box.bottom;
}

/**
 * Opens the dialog modally when it mounts (a dialog already open, as after
 * the development double mount, is left as it is) and then focuses the
 * initial element when one is given (a reference, or a selector inside the
 * dialog). The dialog closes by being unmounted.
 */
export function useModalDialog(
  dialog: RefObject<HTMLDialogElement | null>,
  onClose: () => void,
  initialFocus?: RefObject<HTMLElement | null> | string,
): ModalDialogHandlers {
  const close = useRef(onClose);
  close.current = onClose;

  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (!element.open) element.showModal();
    const first = typeof initialFocus === "string" ? element.querySelector<HTMLElement>(initialFocus) : initialFocus?.current;
    first?.focus();
  }, [dialog, initialFocus]);

  return {
    onCancel: (event) => {
      event.preventDefault();
      close.current();
    },
    onClick: (event) => {
      if (isBackdropClick(event)) close.current();
    },
  };
}
