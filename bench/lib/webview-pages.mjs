// The canvas test pages in the desktop web view's engine (WebKitGTK's
// MiniBrowser) on a virtual X display of their own, 1440 × 900. The web view
// cannot be driven from outside, so the page drives a drag itself with
// pointer and mouse events sent to the element under the pointer
// (bench/lib/canvas-drag-drive.js, added to every page by the page server)
// and posts its figures back: the mount time and the drag's steps.
//
// MINIBROWSER names another MiniBrowser, CANVAS_BENCH_PAGES another page folder.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { dragFigures, pageAddress } from "./canvas-report.mjs";
import { startPageServer } from "./page-server.mjs";
import { miniBrowserPath, startWebView } from "./webview.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const pages = process.env.CANVAS_BENCH_PAGES ?? join(root, "frontend/dist-test");

/** Why the pages cannot be measured here (no built test pages, no MiniBrowser), or null. */
export function webviewPagesMissing() {
  if (!existsSync(join(pages, "canvas.html")) || !existsSync(join(pages, "bare-flow.html"))) {
    return "Build the test pages first: cd frontend && npm run build:test-pages";
  }
  if (!existsSync(miniBrowserPath)) return `No MiniBrowser at ${miniBrowserPath} (install libwebkit2gtk-4.1 or set MINIBROWSER)`;
  return null;
}

/**
 * Serves the test pages and starts a display for MiniBrowser. `measure(kind,
 * count, zoom, { wires, frames })` opens a kind's page of bench/lib/canvas-report.mjs
 * on the generated graph and returns its figures (`dragFigures`);
 * `painting` says how the page is painted; `close()` stops it all.
 */
export async function startWebviewPages() {
  const server = await startPageServer(pages, {
    scripts: { "/__bench/drive.js": readFileSync(join(root, "bench/lib/canvas-drag-drive.js")), "/__bench/report.mjs": readFileSync(join(root, "bench/lib/canvas-report.mjs")) },
    htmlTail: '<script type="module" src="/__bench/drive.js"></script>',
  });
  let webView;
  try {
    webView = await startWebView({ width: 1440, height: 900 });
  } catch (error) {
    server.close();
    throw error;
  }

  async function measure(kind, count, zoom, { wires, frames }) {
    const url = `${server.origin}${pageAddress(kind, { count, wires, frames, zoom })}&drive=${kind}`;
    const result = server.figures(`the ${kind} page`, 600000);
    const closeBrowser = await webView.show(url);
    try {
      const figures = await result;
      if (figures.error) throw new Error(figures.error);
      if (figures.viewport[0] !== 1440 || figures.viewport[1] !== 900) throw new Error(`the page was ${figures.viewport.join(" × ")}, not 1440 × 900`);
      return dragFigures(figures);
    } finally {
      await closeBrowser();
    }
  }

  return {
    measure,
    painting: webView.painting,
    close() {
      webView.close();
      server.close();
    },
  };
}
