// Lets a long flow give the page its turn: the browser handles input and
// draws a frame before the flow goes on, so no single task runs long.

/** How long a turn waits for a frame that never comes (a hidden page draws none). */
const frameWait = 100;

/** Resolves once the page has drawn a frame (or after a short wait when it draws none), in a task of its own. */
export function afterNextFrame(): Promise<void> {
  return new Promise((done) => {
    let settled = false;
    const finish = () => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      // The frame is drawn after the animation-frame callbacks: go on in the task after it.
      setTimeout(done, 0);
    };
    const timer = setTimeout(finish, frameWait);
    requestAnimationFrame(finish);
  });
}
