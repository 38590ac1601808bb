// Timing for the benchmark scripts. With node --expose-gc the heap is
// collected before every run, so a figure measures the work itself rather
// than garbage left by earlier runs.

/** The median time of `repeat` runs of `run`, in milliseconds. */
export function median(run, repeat) {
  const times = [];
  for (let round = 0; round < repeat; round += 1) {
    globalThis.gc?.();
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  return middle(times);
}

/** The median time of `repeat` runs of the asynchronous `run`, each awaited before the next, in milliseconds. */
export async function medianAsync(run, repeat) {
  const times = [];
  for (let round = 0; round < repeat; round += 1) {
    globalThis.gc?.();
    const start = performance.now();
    await run();
    times.push(performance.now() - start);
  }
  return middle(times);
}

function middle(times) {
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}
