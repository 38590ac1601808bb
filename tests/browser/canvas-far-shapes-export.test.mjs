// The PNG export of a large canvas zoomed out to shapes draws every card and
// wire in full, as at any other zoom. A file of its own: its two exports of
// a thousand nodes take minutes on a busy machine, and a file has one time
// limit for all its tests.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite } from "./lib.mjs";
import { APP_PAGE, frames } from "./app-lib.mjs";
import { dotAt, gridProject, shapesEnter } from "./far-shapes-lib.mjs";
import { pngPixels } from "./media-fixtures.mjs";
import { hostCalls, openDesktopProject, openMediaApp, setReply } from "./media-lib.mjs";

const suite = browserSuite(APP_PAGE);

// A thousand nodes drawn in full take 10 s on a quiet machine and two to four
// minutes on one core shared with two or three busy processes; after an
// export the page may still be catching up for a while on such a machine.
const drawing = { timeout: 300000 };

/** Exports the canvas as a PNG through the file menu (the host refuses the save, so the dialog stays) and gives its pixels. */
async function exportPixels(page) {
  await page.locator(".file-actions > .icon-button").click();
  await page.getByRole("menuitem", { name: "Export high-resolution PNG" }).click();
  await page.locator(".png-export-form").waitFor();
  const before = (await hostCalls(page, "save_canvas_png")).length;
  await page.getByRole("button", { name: "Export PNG" }).click({ noWaitAfter: true, ...drawing });
  await page.waitForFunction((count) => window.__host.calls.filter((call) => call.command === "save_canvas_png").length > count, before, drawing);
  const body = (await hostCalls(page, "save_canvas_png"))[before];
  const bytes = Buffer.from(Object.values(body));
  await page.keyboard.press("Escape");
  await page.locator(".png-export-form").waitFor({ state: "detached" });
  return pngPixels(bytes.subarray(bytes.indexOf(0x0a) + 1));
}

test("the PNG export of a canvas zoomed out to shapes is the picture of the same canvas at 100 %", async () => {
  // Cards enough for shapes would take long to draw in full for the copy and
  // the picture: most of the canvas's nodes are Dots in the gaps between its
  // rows of cards.
  const { nodes, edges } = gridProject(60, 20);
  for (let index = 0; nodes.length < shapesEnter; index += 1) nodes.push(dotAt(`d${index}`, (index % 140) * 45 + 5, Math.floor(index / 140) * 220 + 150));
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  await setReply(page, "save_canvas_png", { value: false });
  await openDesktopProject(page, nodes, { edges, extra: { viewport: { x: 40, y: 40, zoom: 0.2 } } });
  await page.waitForFunction(() => document.querySelector(".react-flow")?.classList.contains("far-shapes"));
  await frames(page);
  const far = await exportPixels(page);
  // The cards are shapes again once the copy is taken.
  assert.equal(await page.evaluate(() => document.querySelector(".react-flow").classList.contains("far-shapes")), true);

  await page.getByRole("button", { name: "Reset zoom to 100%" }).click();
  await page.waitForFunction(() => !document.querySelector(".react-flow").classList.contains("far-shapes"), undefined, drawing);
  await frames(page);
  const near = await exportPixels(page);
  assert.deepEqual([far.width, far.height], [near.width, near.height]);
  let differing = 0;
  for (let y = 0; y < near.height; y += 7) {
    for (let x = 0; x < near.width; x += 7) {
      if (far.at(x, y).some((value, channel) => Math.abs(value - near.at(x, y)[channel]) > 8)) differing += 1;
    }
  }
  assert.equal(differing, 0, "pixels differ between the exports");
  assert.deepEqual(problems, []);
  await context.close();
});
