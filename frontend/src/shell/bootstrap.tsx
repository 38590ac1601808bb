// The page's start: keep the web view's own context menu away, then render
// the root component into the element "root".
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// Loading the language module reads the stored language and puts it on the page.
import "./i18n";
import { App } from "./App";

/** Suppresses the web view's own context menu everywhere; the editor's menus open from their own handlers. */
export function suppressNativeContextMenu(): void {
  document.addEventListener("contextmenu", (event) => event.preventDefault(), true);
}

export function bootstrap(): void {
  suppressNativeContextMenu();
  const root = document.getElementById("root");
  if (!root) throw new Error("The page has no element with the id root.");
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
