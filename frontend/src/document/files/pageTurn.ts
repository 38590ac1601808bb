// A pause in long file work: the page finishes the task it is in and may
// draw and take input before the work goes on.

/** Resolves in a later task of the page's event loop. */
export function nextPageTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
