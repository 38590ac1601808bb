// The shared widgets in Chromium: the test page (built into frontend/dist-test
// by `npm run build:test-pages`) shows each widget and logs what the in-place
// editors report.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TEST_PAGES, screenshot, browserSuite, openPage } from "./lib.mjs";

const suite = browserSuite(TEST_PAGES, { needs: "widgets.html" });

async function widgetPage(query = "") {
  const opened = await openPage(suite.browser, `${suite.url}/widgets.html${query}`);
  await opened.page.getByTestId("glyphs").waitFor();
  return opened;
}

/** What the editors reported, without clicks on the surrounding element. */
const reports = (page) => page.evaluate(() => window.testEvents.filter((event) => event.type === "commit" || event.type === "close"));
const outerClicks = (page) => page.evaluate(() => window.testEvents.filter((event) => event.type.startsWith("outer")));

async function openEditor(page, name) {
  await page.getByRole("button", { name: `edit ${name}` }).click();
  const field = page.getByLabel(`${name} editor`);
  await field.waitFor();
  return field;
}

test("icon buttons carry their label as name and tooltip; given properties win", async () => {
  const { page, context, problems } = await widgetPage();
  const add = page.getByRole("button", { name: "Add" }).first();
  assert.equal(await add.getAttribute("title"), "Add");
  assert.equal(await add.getAttribute("type"), "button");
  assert.equal(await add.getAttribute("class"), "icon-button extra");
  assert.equal(await add.textContent(), "Add");
  const icon = add.locator("svg");
  assert.deepEqual([await icon.getAttribute("width"), await icon.getAttribute("stroke-width"), await icon.getAttribute("aria-hidden")], ["17", "1.8", "true"]);
  await add.click();
  assert.deepEqual(await page.evaluate(() => window.testEvents), [{ type: "button" }]);
  const titled = page.getByRole("button", { name: "Titled" });
  assert.equal(await titled.getAttribute("title"), "Own tooltip");
  assert.equal(await titled.getAttribute("aria-pressed"), "true");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a single-line editor selects its text, commits a changed text once and closes", async () => {
  const { page, context } = await widgetPage();
  const field = await openEditor(page, "single");
  assert.equal(await field.evaluate((element) => document.activeElement === element), true);
  assert.deepEqual(await field.evaluate((element) => [element.selectionStart, element.selectionEnd]), [0, 5]);
  assert.equal(await field.getAttribute("class"), "inline-edit nodrag nopan nowheel test-editor");
  await page.keyboard.type("Renamed");
  await page.keyboard.press("Enter");
  assert.deepEqual(await reports(page), [{ type: "commit", name: "single", text: "Renamed" }, { type: "close", name: "single" }]);
  assert.equal(await page.getByTestId("single-value").textContent(), "Renamed");
  assert.equal(await field.count(), 0);
  await context.close();
});

test("an unchanged text is not reported, an empty one is, and Escape only closes", async () => {
  const { page, context } = await widgetPage();
  await openEditor(page, "single");
  await page.keyboard.press("Enter");
  await openEditor(page, "single");
  await page.keyboard.type("Changed");
  await page.keyboard.press("Escape");
  await openEditor(page, "single");
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Enter");
  assert.deepEqual(await reports(page), [
    { type: "close", name: "single" },
    { type: "close", name: "single" },
    { type: "commit", name: "single", text: "" },
    { type: "close", name: "single" },
  ]);
  await context.close();
});

test("losing the focus commits, and a blur right after Enter commits once", async () => {
  const { page, context } = await widgetPage();
  await openEditor(page, "single");
  await page.keyboard.type("Blurred");
  await page.getByTestId("badges").click();
  assert.deepEqual(await reports(page), [{ type: "commit", name: "single", text: "Blurred" }, { type: "close", name: "single" }]);
  const again = await openEditor(page, "single");
  await again.fill("Twice");
  await again.evaluate((element) => {
    element.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    element.blur();
  });
  const commits = (await reports(page)).filter((event) => event.type === "commit");
  assert.deepEqual(commits.at(-1), { type: "commit", name: "single", text: "Twice" });
  assert.equal(commits.length, 2);
  await context.close();
});

test("Enter inside an input method composition neither commits nor closes", async () => {
  const { page, context } = await widgetPage();
  const field = await openEditor(page, "single");
  await field.fill("拼音");
  const handled = await field.evaluate((element) => {
    const composing = new KeyboardEvent("keydown", { key: "Enter", isComposing: true, bubbles: true, cancelable: true });
    element.dispatchEvent(composing);
    const legacy = new KeyboardEvent("keydown", { key: "Enter", keyCode: 229, bubbles: true, cancelable: true });
    element.dispatchEvent(legacy);
    return [composing.defaultPrevented, legacy.defaultPrevented];
  });
  assert.deepEqual(handled, [false, false]);
  assert.deepEqual(await reports(page), []);
  assert.equal(await field.count(), 1);
  await page.keyboard.press("Enter");
  assert.deepEqual(await reports(page), [{ type: "commit", name: "single", text: "拼音" }, { type: "close", name: "single" }]);
  await context.close();
});

test("a multi-line editor puts the caret last, breaks lines on Enter and commits on Ctrl+Enter", async () => {
  const { page, context } = await widgetPage();
  const field = await openEditor(page, "multi");
  assert.equal(await field.evaluate((element) => element.tagName), "TEXTAREA");
  assert.deepEqual(await field.evaluate((element) => [element.selectionStart, element.selectionEnd]), [10, 10]);
  await page.keyboard.press("Enter");
  await page.keyboard.type("second line");
  assert.deepEqual(await reports(page), []);
  await page.keyboard.press("Control+Enter");
  assert.deepEqual(await reports(page), [{ type: "commit", name: "multi", text: "first line\nsecond line" }, { type: "close", name: "multi" }]);
  await context.close();
});

test("clicks and double clicks inside an editor stay there", async () => {
  const { page, context } = await widgetPage();
  const field = await openEditor(page, "single");
  const before = (await outerClicks(page)).length;
  await field.click();
  await field.dblclick();
  assert.equal((await outerClicks(page)).length, before);
  await context.close();
});

test("glyph tiles, type badges and the unsaved mark", async () => {
  const { page, context } = await widgetPage("?lang=zh-CN");
  const tiles = page.locator("[data-glyph]");
  assert.equal(await tiles.count(), 15);
  const icons = await tiles.evaluateAll((elements) =>
    elements.map((element) => {
      const svg = element.querySelector("svg");
      return [element.dataset.glyph, element.className, element.style.getPropertyValue("--accent"), svg.getAttribute("width"), svg.getAttribute("aria-hidden"), [...svg.classList].find((name) => name.startsWith("lucide-"))];
    }),
  );
  const expected = {
    box: "lucide-box",
    source: "lucide-database",
    sliders: "lucide-sliders-horizontal",
    filter: "lucide-funnel",
    merge: "lucide-merge",
    math: "lucide-calculator",
    output: "lucide-arrow-up-right",
    package: "lucide-package",
    inlet: "lucide-arrow-down-to-line",
    outlet: "lucide-arrow-up-to-line",
    comment: "lucide-message-square-text",
    image: "lucide-image",
    table: "lucide-table-2",
    dot: "lucide-circle-dot",
  };
  for (const [glyph, className, accent, width, hidden, icon] of icons.slice(0, 14)) {
    assert.deepEqual([className, accent, width, hidden, icon], ["node-glyph", "#ae96f7", "16", "true", expected[glyph]], glyph);
  }
  assert.deepEqual(icons[14].slice(2, 4), ["#6edec4", "24"]);
  const badges = await page.locator(".type-badge").evaluateAll((elements) => elements.map((element) => [element.textContent, element.style.getPropertyValue("--accent")]));
  assert.deepEqual(badges, [
    ["int", "#eeb76b"],
    ["float", "#7faaf5"],
    ["string", "#ee8ba4"],
    ["list", "#6edec4"],
    ["dictionary", "#ae96f7"],
    ["bytes", "#6fd5ef"],
  ]);
  const mark = page.getByRole("img", { name: "未保存到节点库" });
  assert.equal(await mark.getAttribute("class"), "lucide lucide-circle-dashed library-unsaved-mark");
  assert.equal(await mark.getAttribute("width"), "12");
  assert.equal(await mark.locator("title").textContent(), "未保存到节点库");
  await screenshot(page, "shared-widgets");
  await context.close();
});

test("the unsaved mark speaks English", async () => {
  const { page, context } = await widgetPage("?lang=en");
  assert.equal(await page.getByRole("img", { name: "Unsaved in the node library" }).locator("title").textContent(), "Unsaved in the node library");
  await context.close();
});
