// A pause in long file work: the page finishes the task it is in and may
// draw and take input before the work goes on.

/** Resolves in a later task of the page's event loop. */
export function nextPageTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** How long work split in steps may run before `pauseWhenLong` turns the page. */
export const stepBudget = 50;

/**
 * A pause for work split in steps that turns the page (`nextPageTurn`) only
 * once the work has run `budget` ms since it started or last turned: work that
 * is short as a whole finishes in the task it started in, with no frame drawn
 * and no other task run in the middle; long work still lets the page draw,
 * its busy state first of all, and take input between its steps.
 */
export function pauseWhenLong(budget = stepBudget): () => Promise<void> {
  let since = performance.now();
  return async () => {
    if (performance.now() - since < budget) return;
    await nextPageTurn();
    since = performance.now();
  };
}

/** How long `afterNextFrame` waits for a frame that never comes (a hidden page draws none). */
const frameWait = 100;

/**
 * Resolves in a task after the page has drawn its next frame (or after a
 * short wait when it draws none), so what the page was just given is shown
 * before the work goes on.
 */
export function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => {
    let settled = false;
    const finish = () => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      // The frame is drawn after the animation-frame callbacks: go on in the task after it.
      void nextPageTurn().then(resolve);
    };
    const timer = setTimeout(finish, frameWait);
    requestAnimationFrame(finish);
  });
}
