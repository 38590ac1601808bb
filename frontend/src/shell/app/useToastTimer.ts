// The notice disappears by itself: 2.7 s after it was shown, 8.5 s for an
// error; a newer notice starts its own time.
import { useEffect } from "react";
import type { Toast } from "../chrome/ToastNotice";

export const toastDuration = 2700;
export const errorToastDuration = 8500;

export function useToastTimer(toast: Toast | null, remove: (toast: Toast) => void): void {
  useEffect(() => {
    if (!toast) return;
    const timer = window.setTimeout(() => remove(toast), toast.error ? errorToastDuration : toastDuration);
    return () => window.clearTimeout(timer);
  }, [toast, remove]);
}
