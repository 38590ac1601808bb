// The canvas tab strip in Chromium: tabs, renaming, new canvases, the tab
// menu, the reopen control, scrolling the active tab into view, and the
// strip's reveal in full screen with a mouse and on a touch screen.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite } from "./lib.mjs";
import { TEST_PAGES, clearLog, openShellPage, shellLog } from "./shell-lib.mjs";

const suite = browserSuite(TEST_PAGES, { needs: "shell.html" });

async function tabsPage(options) {
  const opened = await openShellPage(suite.browser, `${suite.url}/shell.html`, options);
  await opened.page.locator(".graph-tabs").waitFor();
  return opened;
}

const settle = (page) => page.evaluate(() => new Promise((done) => setTimeout(done, 20)));
const commands = async (page) => (await shellLog(page)).commands;
const tabTitles = (page) => page.$$eval(".graph-tabs [role=tab]", (tabs) => tabs.map((tab) => tab.textContent));
const stripShown = (page) => page.evaluate(() => !document.querySelector(".graph-tab-strip").hidden);
const set = async (page, patch) => {
  await page.evaluate((value) => window.__shell.set(value), patch);
  await settle(page);
};
/** Replaces the tabs: [canvasId or "", title] pairs, the closed keys and the active key. */
const setTabs = async (page, tabs, closed = [], active = null) => {
  await page.evaluate(
    ([list, closedKeys, activeKey]) =>
      window.__shell.setTabs(
        list.map(([canvasId, title]) => ({ location: canvasId ? { canvasId, path: [] } : { path: [] }, title })),
        closedKeys,
        activeKey,
      ),
    [tabs, closed, active],
  );
  await settle(page);
};

test("tabs show their icon and title, select on click, and open the tab menu whose entries close or delete", async () => {
  const { page, context, problems } = await tabsPage();
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2", "Review", "Packed node"]);
  assert.equal(await page.getByRole("tablist", { name: "Canvas tabs" }).count(), 1);
  assert.deepEqual(
    await page.$$eval(".graph-tabs [role=tab] svg", (icons) => icons.map((icon) => icon.getAttribute("class").includes("lucide-layers-2"))),
    [false, false, false, true],
  );
  assert.equal(await page.getAttribute(".tab-active [role=tab]", "aria-selected"), "true");
  assert.equal(await page.getByRole("button", { name: "Close tab: Review" }).count(), 1);
  assert.equal(await page.getAttribute(".new-canvas", "title"), "New canvas (or double-click the empty tab bar)");

  await page.getByRole("tab", { name: "Review" }).click();
  assert.deepEqual(await commands(page), ["tab-select:canvas-3"]);
  assert.equal(await page.textContent(".tab-active [role=tab]"), "Review");
  assert.equal(await page.textContent(".reopen-canvas-title"), "Review", "the reopen control names the active tab");

  await clearLog(page);
  await page.getByRole("tab", { name: "Canvas 2" }).click({ button: "right" });
  const menu = page.getByRole("menu", { name: "Canvas menu" });
  assert.deepEqual(await menu.getByRole("menuitem").allTextContents(), ["Close", "Delete"]);
  assert.equal(await menu.getByRole("menuitem", { name: "Delete" }).getAttribute("class"), "context-danger");
  await menu.getByRole("menuitem", { name: "Delete" }).click();
  await page.getByRole("tab", { name: "Canvas 2" }).click({ button: "right" });
  await page.getByRole("menu", { name: "Canvas menu" }).getByRole("menuitem", { name: "Close" }).click();
  assert.deepEqual(await commands(page), ["tab-menu:canvas-2", "tab-delete:canvas-2", "tab-menu:canvas-2", "tab-close:canvas-2"]);
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Review", "Packed node"]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("New canvas: one click, a double-click on the button, and a double-click on the empty tab bar each create one", async () => {
  const { page, context } = await tabsPage();
  const cases = [
    async () => page.click(".new-canvas"),
    async () => page.dblclick(".new-canvas"),
    async () => {
      const bar = await page.locator(".graph-tabs").boundingBox();
      const plus = await page.locator(".new-canvas").boundingBox();
      assert.ok(plus.x + plus.width + 30 < bar.x + bar.width, "room after the last tab");
      await page.mouse.dblclick(plus.x + plus.width + 20, bar.y + bar.height / 2);
    },
  ];
  for (const create of cases) {
    await clearLog(page);
    await create();
    // The second click of a double-click may land on the new tab, which then takes it.
    assert.deepEqual((await commands(page)).filter((entry) => entry === "tab-create"), ["tab-create"]);
  }
  await clearLog(page);
  await page.getByRole("tab", { name: "Review" }).dblclick();
  assert.ok(!(await commands(page)).includes("tab-create"), "a double-click on a tab renames it instead");
  await context.close();
});

test("renaming in place: Enter reports the new title, Escape and an unchanged title report nothing", async () => {
  const { page, context } = await tabsPage();
  await page.getByRole("tab", { name: "Review" }).dblclick();
  const editor = page.getByRole("textbox", { name: "Rename canvas" });
  assert.equal(await editor.inputValue(), "Review");
  assert.ok(await editor.evaluate((field) => field === document.activeElement));
  await editor.fill("Checks");
  await editor.press("Enter");
  assert.equal(await editor.count(), 0);
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2", "Checks", "Packed node"]);

  await clearLog(page);
  await page.getByRole("tab", { name: "Checks" }).dblclick();
  await editor.fill("Something else");
  await editor.press("Escape");
  await page.getByRole("tab", { name: "Checks" }).dblclick();
  await editor.press("Enter");
  assert.ok(!(await commands(page)).some((entry) => entry.startsWith("tab-rename")), (await commands(page)).join());
  assert.deepEqual(await tabTitles(page), ["Main canvas", "Canvas 2", "Checks", "Packed node"]);

  // Closing the tab while renaming ends the renaming.
  await page.getByRole("tab", { name: "Checks" }).dblclick();
  await page.getByRole("button", { name: "Close tab: Checks" }).click();
  assert.equal(await editor.count(), 0);
  await context.close();
});

test("the reopen control is marked disabled without closed tabs and lists the closed ones once there are some", async () => {
  const { page, context } = await tabsPage();
  const reopen = page.locator(".reopen-canvas-button");
  assert.equal(await reopen.getAttribute("aria-disabled"), "true");
  assert.equal(await reopen.getAttribute("aria-label"), "Reopen a closed canvas");
  await reopen.focus();
  assert.ok(await reopen.evaluate((button) => button === document.activeElement), "still focusable");
  await reopen.click({ force: true });
  await reopen.press("ArrowDown");
  assert.equal(await page.locator(".reopen-canvas-menu").count(), 0);

  // One open tab and one closed: closing the open one leaves none, and the menu lists both.
  await setTabs(page, [["", "Main canvas"], ["canvas-2", "Canvas 2"]], ["canvas-2"], "");
  await page.getByRole("button", { name: "Close tab: Main canvas" }).click();
  assert.deepEqual(await tabTitles(page), []);
  assert.equal(await page.textContent(".reopen-canvas-title"), "");
  assert.equal(await reopen.getAttribute("aria-disabled"), null);
  await reopen.click();
  const menu = page.getByRole("menu", { name: "Reopen a closed canvas" });
  assert.deepEqual(await menu.getByRole("menuitem").allTextContents(), ["Main canvas", "Canvas 2"]);
  await clearLog(page);
  await menu.getByRole("menuitem", { name: "Canvas 2" }).click();
  assert.deepEqual(await commands(page), ["tab-reopen:canvas-2"]);
  assert.equal(await menu.count(), 0);
  assert.deepEqual(await tabTitles(page), ["Canvas 2"]);

  // By keyboard: ArrowUp opens the menu on its last entry.
  await reopen.focus();
  await reopen.press("ArrowUp");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Main canvas");
  await page.keyboard.press("Escape");
  assert.equal(await menu.count(), 0);

  // A double-click renames the active tab; a right click opens its tab menu.
  await reopen.dblclick();
  assert.equal(await page.getByRole("textbox", { name: "Rename canvas" }).inputValue(), "Canvas 2");
  await page.keyboard.press("Escape");
  await clearLog(page);
  await reopen.click({ button: "right" });
  assert.deepEqual(await commands(page), ["tab-menu:canvas-2"]);
  assert.equal(await page.getByRole("menu", { name: "Canvas menu" }).count(), 1);
  await context.close();
});

test("the active tab is scrolled into view", async () => {
  const { page, context } = await tabsPage({ viewport: { width: 520, height: 500 } });
  const tabs = Array.from({ length: 12 }, (_, index) => [`canvas-${index + 2}`, `Canvas number ${index + 2}`]);
  await setTabs(page, [["", "Main canvas"], ...tabs], [], "canvas-13");
  const visible = () =>
    page.evaluate(() => {
      const list = document.querySelector(".graph-tabs").getBoundingClientRect();
      const tab = document.querySelector(".tab-active").getBoundingClientRect();
      return { scrolled: document.querySelector(".graph-tabs").scrollLeft, inside: tab.left >= list.left - 1 && tab.right <= list.right + 1 };
    });
  const far = await visible();
  assert.ok(far.scrolled > 0 && far.inside, JSON.stringify(far));
  await setTabs(page, [["", "Main canvas"], ...tabs], [], "");
  const back = await visible();
  assert.ok(back.scrolled < far.scrolled && back.inside, JSON.stringify(back));
  await context.close();
});

test("in full screen the strip shows while the mouse hovers it or while pinned, and hides after a press outside", async () => {
  const { page, context } = await tabsPage();
  await set(page, { tabFullscreen: true });
  const reveal = page.getByRole("button", { name: "Canvas tabs" });
  assert.equal(await stripShown(page), false);
  assert.equal(await reveal.getAttribute("aria-expanded"), "false");

  await reveal.hover();
  assert.equal(await stripShown(page), true);
  await page.mouse.move(600, 700);
  assert.equal(await stripShown(page), false);

  await reveal.click();
  await page.mouse.move(600, 700);
  assert.equal(await stripShown(page), true, "pinned");
  assert.equal(await reveal.getAttribute("aria-expanded"), "true");
  await page.mouse.down();
  await page.mouse.up();
  assert.equal(await stripShown(page), false, "a press outside unpins");

  // The tab menu keeps it shown; leaving full screen shows it for good.
  await reveal.click();
  await page.getByRole("tab", { name: "Review" }).click({ button: "right" });
  await page.mouse.move(600, 700);
  assert.equal(await stripShown(page), true);
  await page.keyboard.press("Escape");
  await set(page, { tabFullscreen: false });
  assert.equal(await stripShown(page), true);
  assert.equal(await reveal.count(), 0);
  await context.close();
});

test("on a touch screen the reveal band is a visible handle that a tap pins and a tap outside hides", async () => {
  const { page, context } = await tabsPage({ touch: true, viewport: { width: 800, height: 600 } });
  await set(page, { tabFullscreen: true });
  const reveal = page.getByRole("button", { name: "Canvas tabs" });
  const box = await reveal.boundingBox();
  assert.deepEqual([Math.round(box.width), Math.round(box.height)], [56, 19]);
  assert.equal(await stripShown(page), false);
  await reveal.tap();
  assert.equal(await stripShown(page), true);
  await page.touchscreen.tap(400, 500);
  assert.equal(await stripShown(page), false);
  await context.close();
});
