// The React Flow surface of a large canvas comes into the page bare, with
// the canvas's stage and its wires, and gets its nodes a frame later: taking
// every node into React Flow's store, with the minimap's and the shape
// layer's first pass over them, then runs in tasks of its own instead of in
// the one that built the editor around it, and the surface's own start (its
// size, its view, its pan and zoom, its wires) is done before the store
// holds any node, so nothing passes over every node for it. Whoever waits for a canvas to be
// shown (the open) waits for the surfaces still to come.

/** Canvases of more nodes than this give their surface its nodes a frame later. */
export const laterSurfaceAbove = 2500;

/** Whether a canvas of `nodeCount` nodes gives its surface its nodes a frame after its stage. */
export function surfaceComesLater(nodeCount: number): boolean {
  return nodeCount > laterSurfaceAbove;
}

let pending = 0;
let waiting: (() => void)[] = [];

/**
 * Notes a surface still to come; the function returned notes it mounted (or
 * given up, its canvas gone) and may be called more than once.
 */
export function holdSurface(): () => void {
  pending += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    pending -= 1;
    if (pending > 0) return;
    const waiters = waiting;
    waiting = [];
    for (const resume of waiters) resume();
  };
}

/** Whether a surface is still to come. */
export function surfacesPending(): boolean {
  return pending > 0;
}

/** Resolves once no surface is still to come (at once when none is). */
export function surfacesMounted(): Promise<void> {
  if (pending === 0) return Promise.resolve();
  return new Promise((resolve) => waiting.push(resolve));
}
