// Helpers of the inspector tests: the inspector test page (built into
// frontend/dist-test by `npm run build:test-pages`), its project and the
// selection it is told to show.
import { join } from "node:path";

import { ROOT, launch, openPage, serve } from "./lib.mjs";

export async function startInspectorPages() {
  const server = await serve(process.env.TEST_PAGES ?? join(ROOT, "frontend/dist-test"));
  const browser = await launch();
  return {
    async open({ lang = "en", drawer = false, viewport = { width: 1280, height: 1000 } } = {}) {
      const query = new URLSearchParams({ lang, ...(drawer ? { drawer: "1" } : {}) });
      const opened = await openPage(browser, `${server.url}/inspector.html?${query}`, { viewport });
      await opened.page.locator("aside.inspector").waitFor();
      return opened;
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/** Selects exactly these nodes and wires, as the canvas would. */
export async function select(page, nodeIds = [], wireIds = []) {
  await page.evaluate(async ([nodes, wires]) => {
    window.inspectorPage.select(nodes, wires);
    // Let the panel render the new selection before the test goes on.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, [nodeIds, wireIds]);
}

export function project(page) {
  return page.evaluate(() => structuredClone(window.inspectorPage.project()));
}

/** A node of the main canvas, or of the packed node `packed` when given. */
export async function storedNode(page, id, packed) {
  const current = await project(page);
  const nodes = packed ? current.nodes.find((node) => node.id === packed).data.subgraph.nodes : current.nodes;
  return nodes.find((node) => node.id === id);
}

export const calls = (page, kind) =>
  page.evaluate((kind) => window.inspectorPage.calls.filter((call) => !kind || call[0] === kind), kind);
export const toasts = (page) => page.evaluate(() => [...window.inspectorPage.toasts]);
export const undoSteps = (page) => page.evaluate(() => window.inspectorPage.undoSteps());
