// The PNG export of the application in Chromium: the size the dialog shows,
// the picture handed to the stand-in desktop host (header, size, content),
// the save dialog asked for before the picture (and cancelled there), far
// cards drawn in full, a long export's progress and its Cancel, the renderer
// loaded only for the first export, the browser download, and a showcase of every kind of node and wire saved
// for a look in English and Chinese.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { ARTIFACTS, browserSuite } from "./lib.mjs";
import { APP_PAGE, frames, node } from "./app-lib.mjs";
import { PNG_BYTES, pngPixels, pngSize, port, showcase, task } from "./media-fixtures.mjs";
import { hostCalls, liveObjectUrls, openDesktopProject, openMediaApp, setReply } from "./media-lib.mjs";

const suite = browserSuite(APP_PAGE);

const imageNode = (id, position, size, image) =>
  task(id, { kind: "image", glyph: "image", imageSize: size, ...(image ? { image } : {}) }, position);

async function openExportDialog(page) {
  await page.locator(".file-actions > .icon-button").click();
  await page.getByRole("menuitem", { name: /Export high-resolution PNG|导出高清 PNG/ }).click();
  await page.locator(".png-export-form").waitFor();
}

/** The PNG bytes and header the page sent with `save_canvas_png`. */
async function savedBody(page) {
  const [body] = await hostCalls(page, "save_canvas_png");
  const bytes = Buffer.from(Object.values(body));
  const newline = bytes.indexOf(0x0a);
  return { header: JSON.parse(bytes.toString("utf8", 0, newline)), png: bytes.subarray(newline + 1) };
}

test("content of 1000 x 500 units is exported at 2320 x 1160 pixels with the default margins, drawn and handed to the host", async () => {
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  const renderer = [];
  page.on("request", (request) => {
    if (/html2canvas/.test(request.url())) renderer.push(request.url());
  });
  await setReply(page, "save_canvas_png", { value: true });
  // A card of 968 x 468 units plus 16 units of padding on every side.
  await openDesktopProject(page, [imageNode("big", { x: 40, y: 60 }, { width: 968, height: 468 }, { mode: "embedded", name: "a.png", mimeType: "image/png", data: PNG_BYTES.toString("base64") })], { name: "Plan" });
  await node(page, "big").locator("img").waitFor();
  await node(page, "big").locator(".task-heading").click();
  await openExportDialog(page);
  const status = page.locator(".png-export-form [role=status]");
  assert.equal(await status.innerText(), "Image size: 2320 × 1160 pixels");
  assert.deepEqual(renderer, [], "the renderer is not loaded before the first export");

  // The size follows the margins; an empty or negative one gives none and disables the export.
  const [horizontal, vertical] = [page.getByLabel("Horizontal margin (%)"), page.getByLabel("Vertical margin (%)")];
  const exportButton = page.getByRole("button", { name: "Export PNG" });
  for (const [x, y, text] of [
    ["0", "0", "Image size: 2000 × 1000 pixels"],
    ["8", "", "Adjust the margins to get a valid image size."],
    ["-1", "8", "Adjust the margins to get a valid image size."],
    ["1e9", "8", "Adjust the margins to get a valid image size."],
    ["8", "8", "Image size: 2320 × 1160 pixels"],
  ]) {
    await horizontal.fill(x);
    await vertical.fill(y);
    assert.equal(await status.innerText(), text);
    assert.equal(await exportButton.isEnabled(), text.startsWith("Image size"));
  }

  await exportButton.click();
  await page.locator(".png-export-form").waitFor({ state: "detached" });
  const { header, png } = await savedBody(page);
  // The save dialog was asked for alone, the open project's file along: it starts in that folder.
  const [choose] = await hostCalls(page, "save_canvas_png:choose");
  assert.equal(Buffer.from(Object.values(choose)).toString("utf8"), '{"filename":"Plan - Main canvas.png","language":"en","choose":true,"projectPath":"/work/plans/media.vellicor"}\n');
  // The picture went to the place chosen there.
  assert.deepEqual(header, { choice: "chosen" });
  writeFileSync(join(ARTIFACTS, "media-png-big.png"), png);
  const picture = pngPixels(png);
  assert.deepEqual([picture.width, picture.height], [2320, 1160]);
  const background = picture.at(4, 4);
  // The card's heading, well inside the node (margin 160 px, padding 32 px, then the card).
  const inside = picture.at(160 + 32 + 400, 80 + 32 + 20);
  assert.notDeepEqual(inside, background);
  assert.equal(renderer.length, 1, "the renderer is a file of its own, fetched once");
  assert.equal(await page.locator(".png-export-stage > *").count(), 0);
  assert.equal(await liveObjectUrls(page), 0);

  // A second export fetches the renderer no more.
  await openExportDialog(page);
  await page.getByRole("button", { name: "Export PNG" }).click();
  await page.locator(".png-export-form").waitFor({ state: "detached" });
  assert.equal(renderer.length, 1);
  assert.deepEqual(problems, []);
  await context.close();
});

test("cards far outside the view are drawn in full into the PNG and culled again afterwards; a refused save or a host failure keeps the dialog", async () => {
  const far = [];
  for (let index = 0; index < 12; index += 1) {
    far.push(task(`far-${index}`, { color: "#f0b45f", inputs: [port("in")], outputs: [port("out")] }, { x: 3000 + (index % 4) * 400, y: 2000 + Math.floor(index / 4) * 300 }));
  }
  const nodes = [task("near", { outputs: [port("out")] }, { x: 0, y: 0 }), ...far];
  const edges = [{ id: "w", source: "near", sourceHandle: "out", target: "far-0", targetHandle: "in", arrow: "forward" }];
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  // The view shows the near card only; the others lie far outside it.
  await openDesktopProject(page, nodes, { edges, extra: { viewport: { x: 100, y: 100, zoom: 1 } } });
  await node(page, "near").waitFor();
  await page.waitForFunction(() => document.querySelectorAll(".react-flow__node[data-far]").length >= 12);

  await setReply(page, "save_canvas_png", { value: false });
  await openExportDialog(page);
  // The marks are back once the copy is taken.
  assert.ok((await page.locator(".react-flow__node[data-far]").count()) >= 12);
  await page.getByRole("button", { name: "Export PNG" }).click();
  await page.waitForFunction(() => window.__host.calls.some((call) => call.command === "save_canvas_png"));
  await frames(page);
  // Cancelled in the save dialog: the export dialog stays open.
  await page.getByRole("button", { name: "Export PNG" }).waitFor();
  const { png } = await savedBody(page);
  const picture = pngPixels(png);
  // Every far card is in the picture: the last one (bottom right) shows its orange tint near the picture's corner.
  const corner = picture.at(picture.width - Math.round(picture.width * 0.08 / 1.16) - 40, picture.height - Math.round(picture.height * 0.08 / 1.16) - 40);
  assert.notDeepEqual(corner, picture.at(4, 4));
  writeFileSync(join(ARTIFACTS, "media-png-far.png"), png);

  // Cancelled in the save dialog shown before the picture: no picture is sent, the export dialog stays open.
  await setReply(page, "save_canvas_png:choose", { value: null });
  await page.getByRole("button", { name: "Export PNG" }).click();
  await page.waitForFunction(() => window.__host.calls.filter((call) => call.command === "save_canvas_png:choose").length === 2);
  await page.getByRole("button", { name: "Export PNG" }).waitFor();
  assert.equal(await page.getByRole("button", { name: "Export PNG" }).isEnabled(), true);
  assert.equal((await hostCalls(page, "save_canvas_png")).length, 1);
  await page.waitForFunction(() => !document.querySelector(".png-export-stage > *, iframe.html2canvas-container"));

  await setReply(page, "save_canvas_png:choose", { value: { choice: "chosen" } });
  await setReply(page, "save_canvas_png", { error: "Invalid PNG export data." });
  await page.getByRole("button", { name: "Export PNG" }).click();
  await page.locator(".png-export-form [role=alert]").waitFor();
  assert.equal(await page.locator(".png-export-form [role=alert]").innerText(), "Could not export PNG: Invalid PNG export data.");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a long export shows its progress, keeps the page responsive, and Cancel stops it with nothing saved", async () => {
  const nodes = [];
  for (let index = 0; index < 160; index += 1) {
    nodes.push(task(`n${index}`, { inputs: [port("in")], outputs: [port("out")] }, { x: (index % 16) * 320, y: Math.floor(index / 16) * 220 }));
  }
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  await setReply(page, "save_canvas_png", { value: true });
  await openDesktopProject(page, nodes);
  await node(page, "n0").waitFor();
  await openExportDialog(page);
  await page.getByRole("button", { name: "Export PNG" }).click();
  // The progress climbs while the picture is drawn, and the page answers meanwhile.
  const progress = page.getByRole("progressbar", { name: "Export progress" });
  await page.waitForFunction(() => Number(document.querySelector(".png-export-progress")?.getAttribute("value")) > 0);
  assert.match(await page.locator(".png-export-form button[type=submit]").innerText(), /^Exporting… \d+%$/);
  assert.ok(Number(await progress.getAttribute("value")) < 100);
  await page.getByRole("button", { name: "Cancel" }).click();
  await page.locator(".png-export-form").waitFor({ state: "detached" });
  // The drawing stops and leaves nothing behind; the host is never asked to save.
  await page.waitForFunction(() => !document.querySelector(".png-export-stage > *, iframe.html2canvas-container"));
  await frames(page);
  assert.deepEqual(await hostCalls(page, "save_canvas_png"), []);
  assert.equal(await liveObjectUrls(page), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the export is disabled on an empty canvas, and in a browser the PNG is downloaded and the dialog closes", async () => {
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { nodes: [task("a", { outputs: [port("out")] })] });
  await node(page, "a").waitFor();
  await page.getByRole("button", { name: "New canvas" }).click();
  await page.locator(".file-actions > .icon-button").click();
  assert.equal(await page.getByRole("menuitem", { name: "Export high-resolution PNG" }).isDisabled(), true);
  await page.keyboard.press("Escape");
  await page.locator(".graph-tabs [role=tab]").first().click();
  await node(page, "a").waitFor();
  await openExportDialog(page);
  const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Export PNG" }).click()]);
  assert.equal(download.suggestedFilename(), "Media - Main canvas.png");
  await page.locator(".png-export-form").waitFor({ state: "detached" });
  assert.deepEqual(problems, []);
  await context.close();
});

for (const language of ["en", "zh-CN"]) {
  test(`a showcase canvas is exported with every kind of node and wire (${language})`, async () => {
    const { nodes, edges } = showcase();
    const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { nodes, edges, language });
    await node(page, "table").waitFor();
    await node(page, "picture").locator("img").waitFor();
    await node(page, "comment").locator(".comment-link").first().waitFor();
    await node(page, "table").locator(".table-grid").evaluate((grid) => grid.scrollTo(60, 70));
    await node(page, "comment").locator(".comment-note").evaluate((note) => (note.scrollTop = 60));
    await node(page, "comment").locator(".task-heading").click();
    await frames(page);
    await openExportDialog(page);
    const shown = (await page.locator(".png-export-form [role=status]").innerText()).match(/\d+/g).map(Number);
    const [download] = await Promise.all([page.waitForEvent("download"), page.locator(".png-export-form button[type=submit]").click()]);
    const file = join(ARTIFACTS, `media-png-showcase-${language}.png`);
    await download.saveAs(file);
    const { width, height } = pngSize(readFileSync(file));
    assert.deepEqual([width, height], shown);
    await page.screenshot({ path: join(ARTIFACTS, `media-png-showcase-screen-${language}.png`) });
    assert.deepEqual(problems, []);
    await context.close();
  });
}
