// The application's first screen and its two languages: English by default
// with no Chinese anywhere outside the project's own texts, the switch to
// Chinese at once and across reloads, and screenshots of both.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite, screenshot } from "./lib.mjs";
import { APP_PAGE, CJK, canvasReady, frames, node, openApp, pageTexts, stateLabel, statusText, tabTitles } from "./app-lib.mjs";


const suite = browserSuite(APP_PAGE);

const heading = (page, id) => node(page, id).locator(".task-heading");

async function assertEnglish(page, where) {
  const texts = await pageTexts(page);
  const chinese = texts.filter((text) => CJK.test(text));
  assert.deepEqual(chinese, [], `Chinese text ${where}`);
}

test("the first screen in browser mode: the sample project, in English", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
  assert.equal(await page.locator(".brand").getAttribute("aria-label"), "Vellicor");
  assert.equal(await stateLabel(page), "Sample project");
  assert.equal(await page.getByRole("combobox", { name: "Language" }).inputValue(), "en");
  assert.deepEqual(await tabTitles(page), ["Main canvas"]);
  assert.match(await statusText(page), /5 nodes · 5 connections/);
  await assertEnglish(page, "on the first screen");
  await screenshot(page, "app-first-screen-en");
  assert.deepEqual(problems, []);
  await context.close();
});

test("no Chinese shows anywhere in the English interface", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  const pane = await page.locator(".react-flow__pane").boundingBox();
  const empty = { x: pane.x + pane.width * 0.45, y: pane.y + pane.height * 0.85 };

  await page.locator('.react-flow__edge[data-id="source-filter"] .react-flow__edge-interaction').click({ force: true });
  await assertEnglish(page, "with a wire selected");
  await node(page, "group-transform").locator(".frame-heading, header").first().click();
  await assertEnglish(page, "with a group selected");
  await heading(page, "source").click();
  await heading(page, "output").click({ modifiers: ["Control"] });
  await assertEnglish(page, "with two nodes selected");

  await page.mouse.click(empty.x, empty.y, { button: "right" });
  const menu = page.getByRole("menu", { name: "Canvas menu" });
  await menu.getByRole("menuitem", { name: "Basic" }).hover();
  await page.getByRole("menuitem", { name: "Numeric Operation" }).waitFor();
  await assertEnglish(page, "in the canvas menu");
  await page.getByRole("menuitem", { name: "Numeric Operation" }).click();
  await assertEnglish(page, "after adding a node");

  await page.getByRole("tab", { name: "Main canvas" }).click({ button: "right" });
  await page.getByRole("menu", { name: "Canvas menu" }).waitFor();
  await assertEnglish(page, "in the tab menu");
  await page.keyboard.press("Escape");

  await page.keyboard.press("Control+f");
  await page.keyboard.type("a");
  await frames(page);
  await assertEnglish(page, "in the search panel");
  await page.keyboard.press("Escape");

  await heading(page, "filter").click();
  await page.keyboard.press("Control+c");
  await assertEnglish(page, "with a notice");
  const firstInput = page.getByRole("textbox", { name: "Input ports name 1" });
  await firstInput.fill("Limit");
  await firstInput.blur();
  assert.equal(await page.locator(".toast-error").innerText(), "Input port names must be unique.");
  await assertEnglish(page, "with an error notice");

  // The header's menus and the file dialogs.
  await page.getByRole("button", { name: "File menu" }).click();
  await page.getByRole("menu", { name: "File" }).waitFor();
  await assertEnglish(page, "in the file menu");
  await page.getByRole("menuitem", { name: "Help" }).click();
  await page.getByRole("dialog", { name: "Keyboard shortcuts and canvas controls" }).waitFor();
  await assertEnglish(page, "in the help dialog");
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+o");
  await page.getByRole("dialog", { name: "Open project" }).waitFor();
  await assertEnglish(page, "in the storage choice");
  await page.getByRole("button", { name: "Open cloud project" }).click();
  await page.getByRole("dialog", { name: "Sign in to cloud" }).waitFor();
  await assertEnglish(page, "in the cloud projects dialog");
  await page.keyboard.press("Escape");
  await page.getByRole("dialog", { name: "Sign in to cloud" }).waitFor({ state: "detached" });
  await page.getByRole("button", { name: "File menu" }).click();
  await page.getByRole("menuitem", { name: "New" }).click();
  await page.getByRole("dialog", { name: "Discard unsaved changes?" }).waitFor();
  await assertEnglish(page, "in the unsaved-changes question");
  await page.keyboard.press("Escape");

  await page.getByRole("button", { name: "Full screen" }).click();
  await page.locator(".editor-focus").waitFor();
  await assertEnglish(page, "in full screen");
  await page.getByRole("button", { name: "Exit full screen" }).click();
  await page.locator(".editor-focus").waitFor({ state: "detached" });

  await page.getByRole("button", { name: "New canvas" }).click();
  await assertEnglish(page, "on an empty canvas");
  for (const title of ["Main canvas", "Canvas 2"]) await page.getByRole("button", { name: `Close tab: ${title}` }).click();
  await assertEnglish(page, "without an open canvas");

  // The compact layout with its drawers.
  await page.setViewportSize({ width: 900, height: 800 });
  await page.getByRole("button", { name: "Reopen a closed canvas" }).click();
  await page.locator(".reopen-canvas-menu").getByRole("menuitem", { name: "Main canvas" }).click();
  await canvasReady(page);
  await page.getByRole("button", { name: "Open node library" }).click();
  await page.locator(".library.drawer-open").waitFor();
  await assertEnglish(page, "with the library drawer");
  await page.getByRole("button", { name: "Close sidebar" }).click({ position: { x: 20, y: 20 } });
  await page.locator(".library.drawer-open").waitFor({ state: "detached" });
  await heading(page, "merge").click();
  await page.getByRole("button", { name: "Open properties" }).click();
  await page.locator(".inspector.drawer-open").waitFor();
  await assertEnglish(page, "with the inspector drawer");
  await screenshot(page, "app-compact-inspector-en");
  assert.deepEqual(problems, []);
  await context.close();
});

test("switching to Chinese changes every text at once, is stored and survives a reload", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  const frameHeading = node(page, "group-transform").locator(".frame-heading");
  assert.match(await frameHeading.locator(".frame-count").innerText(), /^\d+ (Nodes|members)$/);
  await frameHeading.getByRole("button", { name: "Collapse group" }).waitFor();
  await page.getByRole("combobox", { name: "Language" }).selectOption("zh-CN");
  assert.equal(await page.evaluate(() => document.documentElement.lang), "zh-CN");
  // A frame's heading follows at once, though nothing of the frame changed.
  assert.match(await frameHeading.locator(".frame-count").innerText(), /^\d+ 个(节点|成员)$/);
  await frameHeading.getByRole("button", { name: "折叠分组" }).waitFor({ timeout: 2000 });
  assert.equal(await page.evaluate(() => localStorage.getItem("vellicor.language")), "zh-CN");
  assert.equal(await page.getByRole("combobox", { name: "界面语言" }).inputValue(), "zh-CN");
  assert.equal(await stateLabel(page), "示例项目");
  assert.deepEqual(await tabTitles(page), ["主画布"]);
  assert.match(await statusText(page), /5 个节点 · 5 条连线/);
  await page.reload();
  await canvasReady(page);
  assert.equal(await page.evaluate(() => document.documentElement.lang), "zh-CN");
  assert.equal(await page.getByRole("combobox", { name: "界面语言" }).inputValue(), "zh-CN");
  await screenshot(page, "app-first-screen-zh");

  // Choosing the language already shown writes nothing.
  await page.evaluate(() => {
    window.__languageWrites = [];
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "vellicor.language") window.__languageWrites.push(value);
      return setItem.call(this, key, value);
    };
  });
  await page.getByRole("combobox", { name: "界面语言" }).selectOption("zh-CN");
  await page.getByRole("combobox", { name: "界面语言" }).selectOption("en");
  assert.deepEqual(await page.evaluate(() => window.__languageWrites), ["en"]);
  // The reload kept the sample project as the draft.
  assert.equal(await stateLabel(page), "Local draft");
  assert.deepEqual(problems, []);
  await context.close();
});

test("the canvas's own layers follow a language switch: the connection legend and the empty-canvas hint", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  const legend = (name) => page.getByRole("region", { name });
  await legend("Connection legend").waitFor();
  await page.getByRole("combobox", { name: "Language" }).selectOption("zh-CN");
  await legend("连线图例").waitFor({ timeout: 2000 });

  await page.getByRole("button", { name: "新建画布" }).click();
  const hint = page.locator(".canvas-empty");
  const hintTexts = () => hint.locator("strong, span").allInnerTexts();
  assert.deepEqual(await hintTexts(), ["画布为空", "从节点库添加节点"]);
  await page.getByRole("combobox", { name: "界面语言" }).selectOption("en");
  assert.deepEqual(await hintTexts(), ["Canvas is empty", "Add nodes from the library"]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a stored language other than exactly zh-CN starts in English", async () => {
  const { page, context } = await openApp(suite.browser, suite.url + "/", { storage: { "vellicor.language": "zh-cn" } });
  await canvasReady(page);
  assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
  assert.equal(await stateLabel(page), "Sample project");
  await context.close();
});
