// Canvas tabs in the application: new canvases, nested canvases of packed
// nodes, closing, deleting and reopening, renaming; and screenshots of a
// project with several canvases in English and Chinese.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite, screenshot } from "./lib.mjs";
import { APP_PAGE, activeTab, canvasReady, frames, node, openApp, stateLabel, statusText, tabTitles, undoAll } from "./app-lib.mjs";


const suite = browserSuite(APP_PAGE);

const heading = (page, id) => node(page, id).locator(".task-heading");
const newCanvasButton = (page) => page.getByRole("button", { name: "New canvas" });

test("new canvases, a nested canvas that closes to its parent, and the main canvas deleted and reopened", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);

  await newCanvasButton(page).click();
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2"]);
  assert.equal(await activeTab(page), "Canvas 2");
  assert.match(await statusText(page), /0 nodes · 0 connections/);
  assert.equal(await stateLabel(page), "Unsaved");

  // A double-click on the button makes one canvas (the button moves on, so the
  // second click may land on the new tab and start renaming it), and so does
  // one on the empty tab bar.
  await newCanvasButton(page).dblclick();
  await page.keyboard.press("Escape");
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2", "Canvas 3"]);
  const bar = await page.locator(".graph-tabs").boundingBox();
  await page.mouse.dblclick(bar.x + bar.width - 6, bar.y + bar.height / 2);
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2", "Canvas 3", "Canvas 4"]);

  // Pack two nodes of the main canvas and open the packed node's canvas.
  await page.getByRole("tab", { name: "Main canvas" }).click();
  await canvasReady(page);
  await heading(page, "source").click();
  await heading(page, "parameters").click({ modifiers: ["Control"] });
  await page.keyboard.press("Control+p");
  const packed = page.locator(".react-flow__node.selected");
  await packed.dblclick();
  await canvasReady(page);
  const nested = await activeTab(page);
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2", "Canvas 3", "Canvas 4", nested]);
  assert.match(await statusText(page), /4 nodes/, "the packed nodes and the input and output nodes");

  // Closing the active nested tab shows its parent.
  await page.getByRole("button", { name: `Close tab: ${nested}` }).click();
  assert.equal(await activeTab(page), "Main canvas");

  // Deleting the main canvas empties it and closes its tab; reopening shows it empty.
  await page.getByRole("tab", { name: "Main canvas" }).click({ button: "right" });
  const menu = page.getByRole("menu", { name: "Canvas menu" });
  await menu.getByRole("menuitem", { name: "Delete" }).click();
  assert.deepEqual(await tabTitles(page), ["Canvas 2", "Canvas 3", "Canvas 4"]);
  assert.equal(await activeTab(page), "Canvas 2");
  await page.getByRole("button", { name: "Reopen a closed canvas" }).click();
  await page.locator(".reopen-canvas-menu").getByRole("menuitem", { name: "Main canvas" }).click();
  assert.equal(await activeTab(page), "Main canvas");
  assert.match(await statusText(page), /0 nodes · 0 connections/);

  // Closing the last open tab leaves no canvas.
  for (const title of ["Canvas 2", "Canvas 3", "Canvas 4", "Main canvas"]) {
    await page.getByRole("button", { name: `Close tab: ${title}` }).click();
  }
  assert.equal(await page.locator(".stage").getAttribute("aria-label"), "No canvas open");
  assert.equal(await page.locator(".status-bar").count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("renaming a tab to blanks changes nothing; a new name is one undo step", async () => {
  const { page, context } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  await newCanvasButton(page).click();
  const rename = async (text) => {
    await page.getByRole("tab", { name: "Canvas 2", exact: false }).dblclick();
    const field = page.getByRole("textbox", { name: "Rename canvas" });
    await field.fill(text);
    await field.press("Enter");
    await frames(page);
  };
  await rename("   ");
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2"]);
  await rename("Canvas 2 review");
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2 review"]);
  assert.equal(await undoAll(page), 2, "the new canvas and its new name");
  assert.deepEqual(await tabTitles(page), ["Main canvas"]);
  await context.close();
});

for (const [language, suffix, names] of [
  ["en", "en", ["Main canvas", "Canvas 2", "Review"]],
  ["zh-CN", "zh", ["主画布", "画布 2", "Review"]],
]) {
  test(`a project with several canvases in ${language}`, async () => {
    const { page, context, problems } = await openApp(suite.browser, suite.url + "/", { storage: { "vellicor.language": language } });
    await canvasReady(page);
    await page.getByRole("button", { name: language === "en" ? "New canvas" : "新建画布" }).click();
    await page.getByRole("button", { name: language === "en" ? "New canvas" : "新建画布" }).click();
    await page.getByRole("tab", { name: names[1] === "Canvas 2" ? "Canvas 3" : "画布 3" }).dblclick();
    const field = page.locator(".canvas-name-input");
    await field.fill("Review");
    await field.press("Enter");
    await page.getByRole("tab", { name: names[0] }).click();
    await canvasReady(page);
    assert.deepEqual(await tabTitles(page), names);
    await screenshot(page, `app-canvases-${suffix}`);
    assert.deepEqual(problems, []);
    await context.close();
  });
}
