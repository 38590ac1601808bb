// A pause in long file work: the page finishes the task it is in and may
// draw and take input before the work goes on.

/** Resolves in a later task of the page's event loop. */
export function nextPageTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** How long work split in steps may run before `pauseWhenLong` turns the page. */
export const stepBudget = 80;

/** A pause between the steps of long work, which also tells when the work has run long enough to turn the page. */
export interface StepPause {
  (): Promise<void>;
  /** Whether the work has run the budget since it started or last turned the page. */
  due(): boolean;
}

/**
 * A pause for work split in steps that turns the page only once the work has
 * run `budget` ms since it started or last turned: work that is short as a
 * whole finishes in the task it started in, with no frame drawn and no other
 * task run in the middle; long work still lets the page draw, its busy state
 * first of all, and take input between its steps.
 *
 * A turn lets the page take input, but it draws only when its next frame
 * comes between two tasks: in WebKit, a page whose tasks follow each other at
 * once can go several turns without a frame. So a turn that finds no frame
 * drawn since the last turn waits for the next frame.
 */
export function pauseWhenLong(budget = stepBudget): StepPause {
  let since = performance.now();
  let drawn = false;
  const watchFrames = () => {
    drawn = !drawsFrames();
    if (!drawn) requestAnimationFrame(() => (drawn = true));
  };
  watchFrames();
  const due = () => performance.now() - since >= budget;
  const pause = async () => {
    if (!due()) return;
    await (drawn ? nextPageTurn() : afterNextFrame(longFrameWait));
    since = performance.now();
    watchFrames();
  };
  return Object.assign(pause, { due });
}

/** How long `afterNextFrame` waits for a frame that never comes (a hidden page draws none). */
const frameWait = 100;
// A busy page's next frame can be more than `frameWait` away: after a dialog
// over a big canvas closes, WebKit takes about that long before it runs the
// next frame's callbacks, and the frame that first shows a big project's
// cards can take as long on a loaded machine.
export const longFrameWait = 500;

/**
 * Resolves in a task after the page has drawn its next frame (or after a
 * short wait when it draws none), so what the page was just given is shown
 * before the work goes on.
 */
export function afterNextFrame(wait = frameWait): Promise<void> {
  return new Promise((resolve) => {
    let settled = false;
    const finish = () => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      // The frame is drawn after the animation-frame callbacks: go on in the task after it.
      void nextPageTurn().then(resolve);
    };
    const timer = setTimeout(finish, wait);
    requestAnimationFrame(finish);
  });
}

// Whether the page draws frames: a hidden one draws none.
function drawsFrames(): boolean {
  return typeof requestAnimationFrame === "function" && document.visibilityState !== "hidden";
}
