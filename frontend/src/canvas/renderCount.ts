// A count of card renders, kept only in builds made for measuring (the
// variable VITE_COUNT_CARD_RENDERS set to "1" when building, as the test
// pages' build does); in every other build the call compiles to nothing.
declare global {
  interface Window {
    __vellicorCardRenders?: number;
  }
}

export function countCardRender(): void {
  if (import.meta.env.VITE_COUNT_CARD_RENDERS === "1") {
    window.__vellicorCardRenders = (window.__vellicorCardRenders ?? 0) + 1;
  }
}
