// The export's long work is done in steps that each hold the page up only
// briefly, with a pause for the page between two steps.

/**
 * The least delay browsers give a timer set from a chain of timers: the page's
 * own repeating timers wait this long, and a step that waited less would run
 * ahead of those set before it.
 */
const chainedTimerDelay = 4;

/** Lets the page draw, answer input and run the timers it set meanwhile before the next step. */
export const pauseForPage = () => new Promise<void>((done) => setTimeout(done, chainedTimerDelay));

export interface AdaptiveBatch {
  /** How many items the next step takes. */
  readonly size: number;
  /** Tells how long a step of `count` items took, in ms. */
  measured: (ms: number, count: number) => void;
}

/**
 * A batch size that grows while the steps stay well within `budget` ms and
 * shrinks when one goes over it, never above `largest`.
 */
export function adaptiveBatch(budget: number, largest: number, first = 1): AdaptiveBatch {
  let size = first;
  return {
    get size() {
      return size;
    },
    measured: (ms, count) => {
      if (ms > budget) size = Math.max(1, Math.min(size, Math.floor((count * budget) / ms)));
      else if (ms < budget * 0.7 && count >= size) size = Math.min(largest, size + Math.max(1, Math.floor(size / 4)));
    },
  };
}

/** What a stopped export fails with: the signal's reason, or an "AbortError". */
export function stopError(signal: AbortSignal): Error {
  return signal.reason instanceof Error ? signal.reason : new DOMException("The export was stopped.", "AbortError");
}

/** Stops with `stopError` once the signal has fired. */
export function throwIfStopped(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw stopError(signal);
}

/**
 * Does `work` on all the items, a batch per step, in their order, with a
 * pause for the page after each step.
 */
export async function inSteps<T>(items: readonly T[], batch: AdaptiveBatch, work: (items: T[]) => void): Promise<void> {
  for (let done = 0; done < items.length; ) {
    const part = items.slice(done, done + batch.size);
    const start = performance.now();
    work(part);
    batch.measured(performance.now() - start, part.length);
    done += part.length;
    await pauseForPage();
  }
}
