// The library hook in a plain page: the local library (opened at mount) and
// a library that waits to be connected, each showing what the hook publishes.
import { StrictMode, useEffect } from "react";
import { createRoot } from "react-dom/client";
import type { LibraryEditRequest } from "../src/library/types";
import { useNodeLibrary, type NodeLibrary } from "../src/library/useNodeLibrary";

const libraries: Record<string, NodeLibrary> = {};

function Library({ name, autoConnect }: { name: string; autoConnect: boolean }) {
  const library = useNodeLibrary(autoConnect);
  useEffect(() => {
    libraries[name] = library;
  }, [name, library]);
  const paths = library.catalog.entries.map((entry) => entry.path).filter((path) => !path.startsWith("Basic/"));
  return (
    <section id={name} data-ready={String(library.ready)} data-error={library.error ?? ""}>
      <ul>
        {paths.map((path) => (
          <li key={path}>{path}</li>
        ))}
      </ul>
    </section>
  );
}

const outcome = (promise: Promise<unknown>) =>
  promise.then(
    () => "ok",
    (error: unknown) => (error instanceof Error ? error.message : String(error)),
  );

Object.assign(window, {
  __hook: {
    change: (name: string, requests: LibraryEditRequest[]) => outcome(libraries[name].change(() => requests)),
    reload: (name: string) => outcome(libraries[name].reload()),
  },
});

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Library name="local" autoConnect />
    <Library name="cloud" autoConnect={false} />
  </StrictMode>,
);
