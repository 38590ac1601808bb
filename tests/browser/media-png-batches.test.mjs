// The PNG export drawn in batches on the canvas test page: the picture, from
// a copy taken over several tasks, is pixel for pixel the one html2canvas-pro
// draws in a single pass over a copy taken at once (its wires one picture),
// on the canvas showcase, the media showcase (also seen from far off, its
// cards not yet built) and a generated canvas of many batches whose wires are
// drawn as two pictures, and the progress climbs to the end; the far cards
// keep their marks while the copy is taken. A later copy takes a node anew
// only where it changed.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TEST_PAGES, browserSuite, openPage } from "./lib.mjs";
import { showcase } from "./media-fixtures.mjs";

const suite = browserSuite(TEST_PAGES, { needs: "png-export.html" });

async function openExportPage(language = "en") {
  const { page, context, problems } = await openPage(suite.browser, `${suite.url}/png-export.html?lang=${language}`);
  await page.waitForFunction(() => window.pngCheck !== undefined && document.body.dataset.ready === "true");
  return { page, context, problems };
}

/** Loads a graph (or a generated spec) and waits until its shown nodes are drawn and measured. */
async function show(page, graph) {
  await page.evaluate((value) => window.harness.load(value.generated ? window.harness.generated(...value.generated) : value), graph);
  await page.waitForFunction(() => {
    const graph = window.harness.graph();
    const shown = graph.nodes.filter((node) => !graph.nodes.some((frame) => frame.id === node.parentId && frame.data.collapsed));
    const nodes = [...document.querySelectorAll(".react-flow__node")];
    return nodes.length === shown.length && nodes.every((node) => node.style.visibility !== "hidden" && [...node.querySelectorAll("img")].every((image) => image.complete));
  });
}

for (const [name, graph] of [
  ["the canvas showcase", undefined],
  ["the media showcase", showcase()],
  ["a generated canvas of 150 nodes and 220 wires", { generated: [150, 220, 3] }],
  // The cards lie far outside the view: the copy has them built in full and measured a batch at a time.
  ["the media showcase seen from far off its cards", { ...showcase(), viewport: { x: 6000, y: 6000, zoom: 2 } }],
]) {
  test(`the batched export of ${name} is pixel-identical to a single pass`, async () => {
    const { page, context, problems } = await openExportPage();
    if (graph) await show(page, graph);
    else await page.locator(".react-flow__node").first().waitFor();
    if (graph?.viewport) {
      // Far off the view every card is still a sketch, or hidden.
      const far = await page.evaluate(() => document.querySelectorAll(".react-flow__node:is([data-sketch], [data-far])").length);
      assert.ok(far > 10, `${far} cards far off the view`);
    }
    const { exported, reference, different, progress, marksLifted } = await page.evaluate(() => window.pngCheck.compare());
    assert.deepEqual(exported, reference);
    // The far cards are copied as they are, their marks left on.
    assert.equal(marksLifted, 0);
    assert.equal(different, 0, `${different} pixels differ`);
    assert.ok(progress.length >= 2, "progress is reported along the way");
    assert.deepEqual(progress, [...progress].sort((a, b) => a - b));
    assert.equal(progress.at(-1), 1);
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test("a node changed since the last copy is copied anew, and one left as it was is copied as before", async () => {
  const { page, context, problems } = await openExportPage();
  await show(page, showcase());
  const { titles, values, keptSame } = await page.evaluate(() => window.pngCheck.copyAgain());
  assert.notEqual(titles[0], "Renamed");
  assert.equal(titles[1], "Renamed");
  assert.deepEqual(values, ["typed", "typed again"]);
  assert.ok(keptSame, "an unchanged node's copy is the one taken before");
  assert.deepEqual(problems, []);
  await context.close();
});
