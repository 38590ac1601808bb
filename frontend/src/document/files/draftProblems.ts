// Problems with the draft in browser storage that the user must hear about:
// a draft that could not be written (the older one is gone, so nothing stale
// is offered later) and a stored draft that could not be read. The shell
// listens and shows each as an error notice; problems found before it listens
// (while the start document is read) wait for the first listener.

export type DraftProblemKind = "write-failed" | "unreadable";

export interface DraftProblem {
  kind: DraftProblemKind;
  /** The notice text, already in the interface language. */
  message: string;
}

type Listener = (problem: DraftProblem) => void;

const listeners = new Set<Listener>();
const waiting: DraftProblem[] = [];

/**
 * Listens for draft problems; problems reported while nobody listened are
 * handed to this listener at once, in order. Returns the function that stops listening.
 */
export function subscribeDraftProblems(listener: Listener): () => void {
  const entry: Listener = (problem) => listener(problem);
  listeners.add(entry);
  for (const problem of waiting.splice(0)) deliver(entry, problem);
  return () => {
    listeners.delete(entry);
  };
}

export function reportDraftProblem(problem: DraftProblem): void {
  if (listeners.size === 0) {
    waiting.push(problem);
    return;
  }
  for (const listener of [...listeners]) deliver(listener, problem);
}

function deliver(listener: Listener, problem: DraftProblem): void {
  try {
    listener(problem);
  } catch {
    // A failing listener must not turn a draft write into a failure.
  }
}
