// The page's start: start telemetry, keep the web view's own context menu
// away, render the root component into the element "root", and measure the
// start-up time two frames after the first render.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// Loading the language module reads the stored language and puts it on the page.
import "./i18n";
import { App } from "./App";
import { recordStartupTime, startTelemetry } from "../telemetry/start";
import { prepareTextOrder } from "../library";

/** Suppresses the web view's own context menu everywhere; the editor's menus open from their own handlers. */
export function suppressNativeContextMenu(): void {
  document.addEventListener("contextmenu", (event) => event.preventDefault(), true);
}

/** Runs the work once the page is idle, or in a task of its own where the engine cannot tell. */
function whenIdle(work: () => void): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(() => work());
  else setTimeout(work, 0);
}

export function bootstrap(): void {
  try {
    startTelemetry();
  } catch {
    // Telemetry then stays silent for this page load.
  }
  suppressNativeContextMenu();
  const root = document.getElementById("root");
  if (!root) throw new Error("The page has no element with the id root.");
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      recordStartupTime();
      // The library's text order is made while the page waits, not in the sort of an opened project's presets.
      whenIdle(prepareTextOrder);
    }),
  );
}
