// On a large generated graph a drag re-renders only the dragged card and the
// frame whose drop preview changes, and the node lands where it was dragged.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { box, centre, nodeOf, openCanvas, startCanvas } from "./canvas-lib.mjs";

let env;
let page;

before(async () => {
  env = await startCanvas();
  ({ page } = await openCanvas(env, "fixture=generated&nodes=2000&wires=1500&frames=40"));
  await page.waitForFunction(
    () => {
      const nodes = document.querySelectorAll(".react-flow__node");
      return nodes.length === 2040 && [...nodes].every((node) => node.style.visibility !== "hidden");
    },
    undefined,
    { timeout: 60000 },
  );
});
after(async () => env?.close());

test("at most two card renders per drag step on 2,000 nodes, 1,500 wires and 40 frames", async () => {
  // n1 is a frame member (its frame shows a drop preview), n6 stands alone.
  for (const id of ["n1", "n6"]) {
    const before = await nodeOf(page, id);
    const title = centre(await box(page, `.react-flow__node[data-id="${id}"] .task-title`));
    await page.mouse.move(title.x, title.y);
    await page.mouse.down();
    await page.mouse.move(title.x + 4, title.y);
    await page.evaluate(() => {
      window.__vellicorCardRenders = 0;
    });
    const steps = 30;
    for (let i = 1; i <= steps; i += 1) await page.mouse.move(title.x + 4 + (i * 75) / steps, title.y + (i * 20) / steps);
    const renders = await page.evaluate(() => window.__vellicorCardRenders);
    await page.mouse.up();
    const after = await nodeOf(page, id);
    // The zoom is 0.5: 75 by 20 screen pixels are 150 by 40 units, a place no neighbour's edge pulls at.
    assert.deepEqual({ x: after.position.x - before.position.x, y: after.position.y - before.position.y }, { x: 150, y: 40 }, id);
    assert.ok(renders <= 2 * steps, `${id}: ${renders} card renders in ${steps} steps`);
  }
});
