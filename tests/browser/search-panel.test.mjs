// The project search panel in Chromium: the test page (built into
// frontend/dist-test by `npm run build:test-pages`) shows the panel over a
// fixed project and logs what the panel reports to its owner.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TEST_PAGES, screenshot, browserSuite, openPage } from "./lib.mjs";

const suite = browserSuite(TEST_PAGES, { needs: "search-panel.html" });

async function panelPage(query = "", options) {
  const opened = await openPage(suite.browser, `${suite.url}/search-panel.html${query}`, options);
  await opened.page.locator("form.canvas-search").waitFor();
  return opened;
}

const field = (page) => page.locator(".search-field input");
const rows = (page) => page.locator(".search-suggestions .search-result");
const summaries = (page) => page.locator(".search-suggestions .search-summary");
const events = (page) => page.evaluate(() => window.testEvents);
const lastJump = async (page) => (await events(page)).filter((event) => event.type === "jump").at(-1);
const position = (page) => page.locator(".search-position").textContent();

async function search(page, text) {
  await field(page).fill(text);
}

test("opens focused with its labels, and matches a dot literally and letters in any case", async () => {
  const { page, context, problems } = await panelPage();
  const form = page.getByRole("search", { name: "Canvas search" });
  assert.equal(await form.getAttribute("class"), "canvas-search");
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Search canvas nodes");
  assert.equal(await field(page).getAttribute("placeholder"), "Search…");
  assert.equal(await field(page).getAttribute("type"), "search");
  assert.equal(await page.locator(".search-field svg").getAttribute("width"), "15");
  assert.deepEqual(await page.getByRole("combobox", { name: "Search scope" }).locator("option").allTextContents(), ["Node name", "Property name", "Comment"]);
  assert.equal(await page.locator(".search-suggestions").count(), 0);

  await search(page, ".");
  assert.equal(await rows(page).count(), 1);
  assert.equal(await rows(page).first().locator("mark").textContent(), ".");
  assert.equal(await rows(page).first().locator(".search-result-text").getAttribute("title"), "file.txt");
  assert.equal(await page.getByRole("status").textContent(), "1 nodes");
  assert.equal(await position(page), "0/1");

  await search(page, "MATCH 1");
  assert.deepEqual(await rows(page).locator(".search-result-text").allTextContents(), ["Match 1", "Match 10"]);
  await search(page, "   ");
  assert.equal(await page.locator(".search-suggestions").count(), 0);
  assert.equal(await page.getByRole("status").textContent(), "0 nodes");
  await search(page, "nothing like this");
  assert.deepEqual(await summaries(page).allTextContents(), ["No matches"]);
  assert.equal(await page.getByRole("button", { name: "Next match" }).isDisabled(), true);
  assert.equal(await page.getByRole("button", { name: "Previous match" }).isDisabled(), true);
  assert.deepEqual(problems, []);
  await context.close();
});

test("lists 9 of 11 hits with a summary, 10 of 10 without, nested hits last with their canvas path", async () => {
  const { page, context } = await panelPage();
  await search(page, "match");
  assert.equal(await rows(page).count(), 9);
  assert.deepEqual(await summaries(page).allTextContents(), ["... 2 more matches"]);
  assert.equal(await page.getByRole("status").textContent(), "11 nodes");
  assert.equal(await page.getByRole("group", { name: "Search suggestions" }).count(), 1);
  await screenshot(page, "search-panel-suggestions");

  // Shift+F3 without a current hit jumps to the last one: the hit inside the packed node.
  await page.keyboard.press("Shift+F3");
  assert.deepEqual(await lastJump(page), { type: "jump", key: "/packed:deep:", scope: "name" });
  assert.equal(await position(page), "11/11");
  assert.equal(await page.locator(".search-position").getAttribute("title"), "Match deep");
  assert.equal(await page.locator(".search-suggestions").count(), 0);

  await page.getByRole("combobox", { name: "Search scope" }).selectOption("attribute");
  assert.equal(await page.getByRole("status").textContent(), "0 properties");
  await search(page, "rows");
  assert.equal(await rows(page).count(), 10);
  assert.equal(await summaries(page).count(), 0);
  assert.equal(await page.getByRole("status").textContent(), "10 properties");
  assert.equal(await position(page), "0/10");
  await context.close();
});

test("shows the nested canvas path and the neighbours of a hit", async () => {
  const { page, context } = await panelPage();
  await search(page, "deep");
  const row = rows(page).first();
  assert.equal(await row.locator(".search-result-canvas").textContent(), "Main canvas / Packed node");
  assert.equal(await row.locator(".search-result-canvas").getAttribute("title"), "Main canvas / Packed node");
  await search(page, "match 2");
  const chain = rows(page).first().locator(".search-result-path");
  assert.deepEqual(await chain.locator(".search-node").allTextContents(), ["Match 1", "Match 2", "Match 3"]);
  assert.equal(await chain.locator(".search-node-current").textContent(), "Match 2");
  assert.equal(await chain.locator(".search-node-current").evaluate((element) => element.style.getPropertyValue("--accent")), "#7faaf5");
  assert.equal(await chain.locator(".search-path-arrow").count(), 2);
  assert.equal(await chain.locator(".search-path-arrow").first().getAttribute("aria-hidden"), "true");
  await search(page, "match 1");
  const first = rows(page).first().locator(".search-result-path");
  assert.equal(await first.getByRole("img", { name: "No adjacent node" }).textContent(), "—");
  assert.equal(await rows(page).nth(1).locator(".search-node").last().textContent(), "Match 10");
  await context.close();
});

test("cuts a long text around the match", async () => {
  const { page, context } = await panelPage();
  await search(page, "token");
  const text = "a".repeat(20) + "Token" + "b".repeat(75);
  const excerpt = rows(page).first().locator(".search-result-text");
  assert.equal(await excerpt.textContent(), "…" + text.slice(4, 20) + "Token" + text.slice(25, 61) + "…");
  assert.equal(await excerpt.locator("mark").textContent(), "Token");
  assert.equal(await excerpt.getAttribute("title"), text);
  await context.close();
});

test("steps with F3 and the buttons, wrapping both ways; Enter jumps to the first hit", async () => {
  const { page, context } = await panelPage();
  await search(page, "match");
  await page.keyboard.press("F3");
  assert.equal((await lastJump(page)).key, ":m1:");
  await page.getByRole("button", { name: "Previous match" }).click();
  assert.equal((await lastJump(page)).key, "/packed:deep:");
  await page.getByRole("button", { name: "Next match" }).click();
  assert.equal((await lastJump(page)).key, ":m1:");
  await page.keyboard.press("F3");
  await page.keyboard.press("F3");
  assert.equal(await position(page), "3/11");
  await field(page).focus();
  await page.keyboard.press("Enter");
  assert.equal((await lastJump(page)).key, ":m1:");
  assert.equal(await position(page), "1/11");
  const next = page.getByRole("button", { name: "Next match" });
  assert.equal(await next.getAttribute("title"), "Next match (F3)");
  assert.equal(await next.getAttribute("aria-keyshortcuts"), "F3");
  assert.equal(await page.getByRole("button", { name: "Previous match" }).getAttribute("title"), "Previous match (Shift+F3)");
  assert.equal(await page.getByRole("button", { name: "Close search" }).getAttribute("title"), "Close search (Esc)");
  await context.close();
});

test("ignores F3 while blocked, with Ctrl, Alt or Meta, and after an earlier handler", async () => {
  const { page, context } = await panelPage();
  await search(page, "match");
  await page.getByLabel("blocked").check();
  await page.keyboard.press("F3");
  for (const key of ["Control+F3", "Alt+F3", "Meta+F3"]) await page.keyboard.press(key);
  await page.evaluate(() => {
    // An event that an earlier handler has prevented already.
    const event = new KeyboardEvent("keydown", { key: "F3", bubbles: true, cancelable: true });
    event.preventDefault();
    window.dispatchEvent(event);
  });
  assert.equal(await lastJump(page), undefined);
  await page.getByLabel("blocked").uncheck();
  await page.keyboard.press("F3");
  assert.equal((await lastJump(page)).key, ":m1:");
  const prevented = await page.evaluate(() => {
    const event = new KeyboardEvent("keydown", { key: "F3", bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(prevented, true);
  await context.close();
});

test("a click on a row jumps there and keeps the focus in the field; leaving the form hides the list", async () => {
  const { page, context } = await panelPage();
  await search(page, "match");
  await rows(page).nth(2).click();
  assert.deepEqual(await lastJump(page), { type: "jump", key: ":m3:", scope: "name" });
  assert.equal(await page.locator(".search-suggestions").count(), 0);
  assert.equal(await page.evaluate(() => document.activeElement === document.querySelector(".search-field input")), true);
  // Typing shows the list again.
  await page.keyboard.type(" ");
  assert.equal(await rows(page).count(), 9);
  assert.equal(await position(page), "0/11");
  await page.locator(".test-stage").click();
  assert.equal(await page.locator(".search-suggestions").count(), 0);
  await context.close();
});

test("finds the current hit again after the project changes, and reports the close button", async () => {
  const { page, context } = await panelPage();
  await search(page, "file");
  await page.keyboard.press("Enter");
  assert.equal(await position(page), "1/2");
  await page.getByRole("button", { name: "edit project" }).click();
  assert.equal(await position(page), "1/2");
  assert.equal(await page.locator(".search-position").getAttribute("title"), "file.txt renamed");
  await page.getByRole("button", { name: "Close search" }).click();
  assert.deepEqual((await events(page)).at(-1), { type: "close" });
  assert.equal(await page.locator("form.canvas-search").count(), 0);
  await context.close();
});

test("speaks Chinese", async () => {
  const { page, context } = await panelPage("?lang=zh-CN");
  await page.getByRole("search", { name: "画布节点搜索" }).waitFor();
  assert.equal(await field(page).getAttribute("placeholder"), "查找…");
  assert.deepEqual(await page.getByRole("combobox", { name: "搜索范围" }).locator("option").allTextContents(), ["节点名称", "属性名称", "Comment"]);
  await search(page, "match");
  assert.equal(await page.getByRole("status").textContent(), "11 个节点");
  assert.deepEqual(await summaries(page).allTextContents(), ["... 还有 2 个匹配"]);
  assert.equal(await rows(page).nth(8).locator(".search-result-canvas").textContent(), "主画布");
  await page.getByRole("combobox", { name: "搜索范围" }).selectOption("attribute");
  await search(page, "rows");
  assert.equal(await page.getByRole("status").textContent(), "10 个属性");
  await context.close();
});

test("lifts itself above what the visual viewport no longer shows", async () => {
  const { page, context } = await panelPage("", { viewport: { width: 800, height: 600 } });
  const form = page.locator("form.canvas-search");
  const before = await form.boundingBox();
  assert.equal(await form.evaluate((element) => element.style.bottom), "");
  // Zooming in shrinks the visual viewport to its top-left quarter, as a keyboard would cover the bottom.
  const session = await context.newCDPSession(page);
  await session.send("Emulation.setPageScaleFactor", { pageScaleFactor: 2 });
  await page.waitForFunction(() => window.visualViewport.scale > 1.5);
  await page.waitForFunction(() => document.querySelector("form.canvas-search").style.bottom !== "");
  const visible = await page.evaluate(() => window.visualViewport.offsetTop + window.visualViewport.height);
  const lifted = await form.evaluate((element) => element.getBoundingClientRect().bottom);
  assert.ok(Math.abs(lifted - visible) < 1.5, `${lifted} vs ${visible}`);
  assert.ok(before.y + before.height > visible);
  await context.close();
});
