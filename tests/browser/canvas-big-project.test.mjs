// A generated project of 5,000 nodes (frames, packed nodes, comments, tables)
// opened in the built editor through File, Open: "Fit all nodes" centres the
// project in the view, a middle-button drag on the bare pane pans the view, and a
// node dragged while fitted follows the pointer.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { generateProject } from "../../bench/lib/generated-project.mjs";
import { flowView as view, frames, nodePlace, openApp, openProjectText, recordFrames, recordedFrames, viewSettled as settled } from "./app-lib.mjs";
import { browserSuite, ROOT } from "./lib.mjs";

const suite = browserSuite(process.env.APP_PAGE ?? join(ROOT, "frontend/dist"));

/** A point of the bare pane with room around it. */
function bareSpot(page) {
  return page.evaluate(() => {
    const flow = document.querySelector(".react-flow").getBoundingClientRect();
    for (let y = flow.top + 20; y < flow.bottom - 120; y += 10) {
      for (let x = flow.left + 20; x < flow.right - 160; x += 10) {
        if (document.elementFromPoint(x, y)?.classList.contains("react-flow__pane")) return { x, y };
      }
    }
    return null;
  });
}

async function pointerDrag(page, from, dx, dy, button) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down({ button });
  for (let step = 1; step <= 12; step += 1) {
    await page.mouse.move(from.x + (dx * step) / 12, from.y + (dy * step) / 12);
    await frames(page);
  }
  await page.mouse.up({ button });
  await settled(page);
}

test("a 5,000-node project opens, fits into view, pans, and a node follows a drag after fitting", async () => {
  const { text } = generateProject(5000);
  const project = JSON.parse(text);
  // The page's telemetry answered by a fake: tens of events come while a big
  // project opens, and the page then uploads them.
  const { page, context, problems } = await openApp(suite.browser, `${suite.url}/`);
  await page.locator(".editor").waitFor();
  await openProjectText(page, text, project.name);
  const opened = await view(page);

  // Fit: the view zooms out and centres the project's bounds in the pane
  // (down to the smallest zoom, which does not hold all of 5,000 nodes).
  // Every frame on the way is recorded: its zoom, and the wires React Flow
  // holds once the cards are drawn as shapes.
  await recordFrames(page, 120);
  await page.getByRole("button", { name: "Fit all nodes" }).click();
  await settled(page);
  const fitted = await view(page);
  assert.ok(fitted.zoom < opened.zoom / 2, `fitted at zoom ${fitted.zoom}, opened at ${opened.zoom}`);
  const fitFrames = await recordedFrames(page);
  // The view goes straight to the fitted view: it never zooms out past it on the way, where it would show (and build) more of the project.
  const least = Math.min(...fitFrames.map((frame) => frame.zoom));
  assert.ok(least > fitted.zoom - 1e-3, `zoomed out to ${least} on the way to ${fitted.zoom}`);
  // The shapes carry the wires from the first frame they are drawn in: React Flow mounts none of its own over the view zoomed out.
  const wired = fitFrames.filter((frame) => frame.shapes && frame.wires > 0);
  assert.deepEqual(wired, [], "no frame with shapes holds React Flow's wires");
  const frameNodes = project.nodes.filter((node) => node.type === "frame");
  const bounds = {
    left: Math.min(...frameNodes.map((node) => node.position.x)),
    top: Math.min(...frameNodes.map((node) => node.position.y)),
    right: Math.max(...frameNodes.map((node) => node.position.x + node.width)),
    bottom: Math.max(...frameNodes.map((node) => node.position.y + node.height)),
  };
  const pane = await page.locator(".react-flow").boundingBox();
  const centre = { x: fitted.x + ((bounds.left + bounds.right) / 2) * fitted.zoom, y: fitted.y + ((bounds.top + bounds.bottom) / 2) * fitted.zoom };
  assert.ok(Math.abs(centre.x - pane.width / 2) < 2 && Math.abs(centre.y - pane.height / 2) < 2, `the project's centre is drawn at ${centre.x}, ${centre.y}`);
  // The frame nearest the project's centre lies in the fitted view and is drawn there.
  const middle = { x: (bounds.left + bounds.right) / 2, y: (bounds.top + bounds.bottom) / 2 };
  const central = frameNodes.reduce((best, node) => {
    const distance = Math.hypot(node.position.x + node.width / 2 - middle.x, node.position.y + node.height / 2 - middle.y);
    return !best || distance < best.distance ? { id: node.id, distance } : best;
  }, null);
  assert.ok(await page.locator(`.react-flow__node[data-id="${central.id}"]`).isVisible(), "the frame in the middle is drawn");

  // Pan: the view follows a middle-button drag on the bare pane, at the same zoom.
  const spot = await bareSpot(page);
  assert.ok(spot, "the fitted view shows some bare pane");
  await pointerDrag(page, spot, 120, 80, "middle");
  const panned = await view(page);
  assert.equal(panned.zoom, fitted.zoom);
  assert.ok(Math.abs(panned.x - fitted.x - 120) < 2 && Math.abs(panned.y - fitted.y - 80) < 2, `panned by ${panned.x - fitted.x}, ${panned.y - fitted.y}`);

  // Drag after fitting: the node drawn nearest the middle of the pane moves by the pointer's way over the zoom.
  const grip = await page.evaluate(() => {
    const flow = document.querySelector(".react-flow").getBoundingClientRect();
    let best = null;
    for (const node of document.querySelectorAll(".react-flow__node-task")) {
      const box = node.getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      if (document.elementFromPoint(x, y)?.closest(".react-flow__node") !== node) continue;
      const distance = Math.hypot(x - flow.left - flow.width / 2, y - flow.top - flow.height / 2);
      if (!best || distance < best.distance) best = { x, y, distance, id: node.dataset.id };
    }
    return best;
  });
  assert.ok(grip, "a node is drawn in the fitted view");
  const { id } = grip;
  const before = await nodePlace(page, id);
  await pointerDrag(page, grip, 30, 20, "left");
  const after = await nodePlace(page, id);
  const expected = { x: 30 / panned.zoom, y: 20 / panned.zoom };
  for (const axis of ["x", "y"]) {
    const moved = after[axis] - before[axis];
    assert.ok(Math.abs(moved - expected[axis]) < expected[axis] * 0.25, `moved ${moved} along ${axis}, the pointer ${expected[axis]}`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

// Records what each frame shows once the opened project's name is in the
// header: the cards, the opening notice, the surface's pane and minimap, and
// whether the minimap has drawn nodes. Read from `window.openFrames`.
const recordOpenFrames = (page, name) =>
  page.evaluate((name) => {
    window.openFrames = [];
    const record = () => {
      if (document.querySelector('[aria-label="Project name"]')?.value === name) {
        window.openFrames.push({
          cards: document.querySelectorAll(".react-flow__node").length,
          notice: document.querySelector(".opening-notice") !== null,
          pane: document.querySelector(".react-flow__pane") !== null,
          minimap: document.querySelector(".react-flow__minimap") !== null,
          drawn: [...document.querySelectorAll(".react-flow__minimap .minimap-nodes path")].some((path) => (path.getAttribute("d") ?? "").length > 0),
        });
      }
      requestAnimationFrame(record);
    };
    requestAnimationFrame(record);
  }, name);

test("a 5,000-node project's editor is drawn a frame before its cards, the opening notice stays until they are drawn, and the minimap then shows the nodes", async () => {
  const { text } = generateProject(5000);
  const project = JSON.parse(text);
  const { page, context, problems } = await openApp(suite.browser, `${suite.url}/`);
  await page.locator(".editor").waitFor();
  await recordOpenFrames(page, project.name);
  await openProjectText(page, text, project.name);
  const opened = await page.evaluate(() => window.openFrames);

  assert.ok(opened.length > 0 && opened[0].cards === 0, "the first frame with the opened project has no cards yet");
  assert.ok(opened.some((shown) => shown.cards > 0), "the cards are drawn");
  const firstWithout = opened.findIndex((shown) => !shown.notice);
  assert.ok(firstWithout > 0, "the opening notice goes away");
  assert.ok(opened.slice(0, firstWithout).every((shown) => shown.notice), "the notice shows from the first frame of the project on");
  assert.ok(opened[firstWithout].cards > 0, "the notice goes away only once the cards are drawn");

  // The minimap draws the nodes (its first drawing comes after the canvas's mount).
  await page.waitForFunction(() => [...document.querySelectorAll(".react-flow__minimap .minimap-nodes path")].some((path) => (path.getAttribute("d") ?? "").length > 1000));
  assert.deepEqual(problems, []);
  await context.close();
});

test("a 5,000-node project's surface comes bare with the editor and gets its cards a frame later, and the minimap draws the nodes only after the frame that first shows the cards", async () => {
  const { text } = generateProject(5000);
  const project = JSON.parse(text);
  const { page, context, problems } = await openApp(suite.browser, `${suite.url}/`);
  await page.locator(".editor").waitFor();
  await recordOpenFrames(page, project.name);
  await openProjectText(page, text, project.name);
  await page.waitForFunction(() => window.openFrames.some((shown) => shown.drawn));
  const opened = await page.evaluate(() => window.openFrames);

  const { pane, minimap, cards, drawn } = opened[0];
  assert.deepEqual({ pane, minimap, cards, drawn }, { pane: true, minimap: true, cards: 0, drawn: false }, "the first frame of the project has the surface without cards");
  const withCards = opened.findIndex((shown) => shown.cards > 0);
  assert.ok(withCards > 0, "the cards come in a later frame");
  assert.equal(opened[withCards].drawn, false, "the frame that first shows the cards has no nodes in the minimap yet");
  assert.ok(opened.slice(withCards).some((shown) => shown.drawn), "the minimap then draws the nodes");
  assert.deepEqual(problems, []);
  await context.close();
});
