// Helpers of the inspector tests: the inspector test page (built into
// frontend/dist-test by `npm run build:test-pages`), its project and the
// selection it is told to show.
import { TEST_PAGES, browserSuite, openPage } from "./lib.mjs";

/** The file's server of the test pages and its browser, and a way to open the inspector page. */
export function inspectorSuite() {
  const suite = browserSuite(TEST_PAGES, { needs: "inspector.html" });
  return {
    async open({ lang = "en", drawer = false, viewport = { width: 1280, height: 1000 } } = {}) {
      const query = new URLSearchParams({ lang, ...(drawer ? { drawer: "1" } : {}) });
      const opened = await openPage(suite.browser, `${suite.url}/inspector.html?${query}`, { viewport });
      await opened.page.locator("aside.inspector").waitFor();
      return opened;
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
