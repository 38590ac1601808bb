// The page's layout in Chromium: the workspace columns and their widths,
// the compact layout from 980 px down or with a coarse pointer, drawers,
// full screen, the inert editor, the notice; and the page's start-up.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { ROOT, screenshot, serve, browserSuite } from "./lib.mjs";
import { CJK, TEST_PAGES, openShellPage, pageTexts } from "./shell-lib.mjs";

const suite = browserSuite(TEST_PAGES, { needs: "shell-layout.html" });
let appServer;
before(async () => {
  appServer = await serve(join(ROOT, "frontend/dist"));
});

after(async () => {
  await appServer?.close();
});

async function layoutPage(query = "", options = {}) {
  const opened = await openShellPage(suite.browser, `${suite.url}/shell-layout.html${query}`, options);
  await opened.page.locator(".editor").waitFor({ state: "attached" });
  return opened;
}

/** Boxes and computed styles of the page's main parts. */
const measure = (page) =>
  page.evaluate(() => {
    const part = (selector) => {
      const element = document.querySelector(selector);
      if (!element) return null;
      const style = getComputedStyle(element);
      const box = element.getBoundingClientRect();
      return {
        display: style.display,
        position: style.position,
        zIndex: style.zIndex,
        left: Math.round(box.left),
        top: Math.round(box.top),
        width: Math.round(box.width),
        height: Math.round(box.height),
        bottom: Math.round(box.bottom),
      };
    };
    const workspace = document.querySelector(".workspace");
    return {
      columns: getComputedStyle(workspace).gridTemplateColumns.split(" ").map((width) => Math.round(parseFloat(width))),
      statusColumns: document.querySelector(".status-bar") ? getComputedStyle(document.querySelector(".status-bar")).gridTemplateColumns.split(" ").length : 0,
      workspace: part(".workspace"),
      header: part(".app-header"),
      library: part(".sidebar.library"),
      inspector: part(".sidebar.inspector"),
      canvasArea: part(".canvas-area"),
      tabArea: part(".graph-tab-area"),
      statusBar: part(".status-bar"),
      backdrop: part(".drawer-backdrop"),
      toast: part(".toast"),
    };
  });

test("the wide layout: library, canvas and inspector columns with their default widths", async () => {
  const cases = [
    { width: 1440, library: 224, inspector: 290 },
    { width: 1181, library: 224, inspector: 290 },
    { width: 1180, library: 195, inspector: 264 },
    { width: 1035, library: 195, inspector: 264 },
  ];
  for (const { width, library, inspector } of cases) {
    const { page, context, problems } = await layoutPage("", { viewport: { width, height: 800 } });
    const parts = await measure(page);
    assert.deepEqual(parts.columns, [library, width - library - inspector, inspector], `${width}`);
    assert.equal(parts.library.width, library);
    assert.equal(parts.inspector.width, inspector);
    assert.equal(parts.statusColumns, 3);
    assert.equal(parts.header.height >= 61, true);
    assert.equal(parts.workspace.top, parts.header.height);
    assert.equal(parts.statusBar.bottom, 800);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("a preferred inspector width is kept between 240 px and half the workspace", async () => {
  const { page, context } = await layoutPage("", { viewport: { width: 1400, height: 800 } });
  for (const [preferred, expected] of [
    ["100px", 240],
    ["400px", 400],
    ["2000px", 700],
  ]) {
    await page.evaluate((value) => document.querySelector(".workspace").style.setProperty("--preferred-inspector-width", value), preferred);
    assert.equal((await measure(page)).inspector.width, expected, preferred);
  }
  await context.close();
});

test("the compact layout applies at 980 px, at 981 px only with a coarse pointer", async () => {
  const cases = [
    { name: "980 px", viewport: { width: 980, height: 720 }, touch: false, compact: true },
    { name: "981 px", viewport: { width: 981, height: 720 }, touch: false, compact: false },
    { name: "981 px, touch", viewport: { width: 981, height: 720 }, touch: true, compact: true },
    { name: "1300 px, touch", viewport: { width: 1300, height: 720 }, touch: true, compact: true },
  ];
  for (const { name, viewport, touch, compact } of cases) {
    const { page, context } = await layoutPage("?inspector=1", { viewport, touch });
    const parts = await measure(page);
    if (compact) {
      assert.equal(parts.columns.length, 1, name);
      assert.equal(parts.library.display, "none", name);
      assert.equal(parts.inspector, null, `${name}: no inspector column in the compact layout`);
      assert.equal(parts.canvasArea.width, viewport.width, name);
      assert.equal(parts.statusColumns, 2, name);
    } else {
      assert.equal(parts.columns.length, 3, name);
      assert.equal(parts.statusColumns, 3, name);
    }
    await context.close();
  }
});

test("compact drawers are bottom sheets over the canvas with a backdrop", async () => {
  for (const drawer of ["inspector", "library"]) {
    const { page, context } = await layoutPage(`?drawer=${drawer}`, { viewport: { width: 980, height: 720 } });
    const parts = await measure(page);
    const sheet = parts[drawer];
    assert.equal(sheet.position, "absolute", drawer);
    assert.equal(sheet.zIndex, "12");
    assert.equal(sheet.left, 0);
    assert.equal(sheet.width, 980);
    assert.equal(sheet.bottom, parts.workspace.bottom, `${drawer} sits on the bottom edge`);
    assert.ok(sheet.height <= 0.72 * parts.workspace.height + 1, `${drawer}: ${sheet.height}`);
    assert.equal(parts.backdrop.display, "block");
    assert.equal(parts.backdrop.zIndex, "11");
    assert.deepEqual([parts.backdrop.top, parts.backdrop.height], [parts.workspace.top, parts.workspace.height]);
    assert.equal(await page.getAttribute(".drawer-backdrop", "tabindex"), "-1");
    assert.equal(await page.getAttribute(".drawer-backdrop", "aria-label"), "Close sidebar");
    if (drawer === "inspector") await screenshot(page, "shell-compact-en");
    await context.close();
  }
});

test("the compact layout in Chinese, and at 560 px the header keeps only the essentials", async () => {
  const { page, context, problems } = await layoutPage("?drawer=inspector", { viewport: { width: 980, height: 720 }, language: "zh-CN" });
  assert.equal(await page.textContent(".project-state-text"), "未保存");
  assert.equal(await page.textContent(".graph-status"), "3 个节点 · 2 条连线");
  await screenshot(page, "shell-compact-zh");
  assert.deepEqual(problems, []);
  await context.close();

  const narrow = await layoutPage("", { viewport: { width: 560, height: 700 } });
  const header = await narrow.page.evaluate(() => ({
    height: document.querySelector(".app-header").getBoundingClientRect().height,
    brandName: getComputedStyle(document.querySelector(".brand strong")).display,
    state: getComputedStyle(document.querySelector(".project-state")).display,
    nameSize: getComputedStyle(document.querySelector(".project-name")).fontSize,
    language: document.querySelector(".language-switch").getBoundingClientRect().width,
  }));
  assert.deepEqual(header, { height: 54, brandName: "none", state: "none", nameSize: "16px", language: 70 });
  await screenshot(narrow.page, "shell-narrow-en");
  await narrow.context.close();
});

test("full screen: no header or status bar, tabs over the canvas, the docked inspector beside it, the library only as a drawer", async () => {
  const { page, context } = await layoutPage("?focus=1", { viewport: { width: 1200, height: 720 } });
  const parts = await measure(page);
  assert.equal(parts.header.display, "none");
  assert.equal(parts.statusBar.display, "none");
  assert.equal(parts.library.display, "none");
  assert.deepEqual(parts.columns, [910, 290]);
  assert.deepEqual([parts.workspace.top, parts.workspace.height], [0, 720]);
  assert.deepEqual([parts.tabArea.position, parts.tabArea.zIndex, parts.tabArea.top], ["absolute", "10", 0]);
  assert.equal(await page.evaluate(() => document.querySelector(".graph-tab-strip").hidden), true);
  assert.equal((await page.locator(".graph-tab-reveal").boundingBox()).height, 8);
  await context.close();

  const drawer = await layoutPage("?focus=1&drawer=library", { viewport: { width: 1200, height: 720 } });
  const withDrawer = await measure(drawer.page);
  assert.deepEqual(
    [withDrawer.library.position, withDrawer.library.zIndex, withDrawer.library.left, withDrawer.library.width, withDrawer.library.height],
    ["absolute", "12", 0, 290, 720],
  );
  assert.equal(withDrawer.backdrop.display, "block");
  await drawer.context.close();
});

test("no canvas: one column with the empty stage; the notice; the editor hidden under the account page", async () => {
  const { page, context } = await layoutPage("?canvas=0&toast=error", { viewport: { width: 1200, height: 720 } });
  const parts = await measure(page);
  assert.equal(parts.columns.length, 1);
  assert.deepEqual(await page.$$eval(".stage-empty-message > *", (items) => items.map((item) => item.textContent)), [
    "No canvas open",
    "Open or create a canvas from the tabs",
  ]);
  assert.equal(await page.getAttribute(".stage-empty", "aria-label"), "No canvas open");
  assert.deepEqual([parts.toast.position, parts.toast.zIndex, 1200 - (parts.toast.left + parts.toast.width), 720 - parts.toast.bottom], [
    "fixed",
    "20",
    16,
    42,
  ]);
  assert.equal(await page.getAttribute(".toast", "role"), "alert");
  assert.equal(await page.textContent(".toast-message"), "Unable to read project: No such file or directory (os error 2)");
  assert.deepEqual((await pageTexts(page)).filter((text) => CJK.test(text)), [], "no Chinese text in the English page");
  await context.close();

  const hidden = await layoutPage("?inert=1");
  assert.equal(await hidden.page.evaluate(() => getComputedStyle(document.querySelector(".editor")).visibility), "hidden");
  await hidden.page.evaluate(() => document.querySelector(".project-name").focus());
  assert.equal(await hidden.page.evaluate(() => document.activeElement === document.querySelector(".project-name")), false);
  await hidden.context.close();
});

test("start-up: the root is rendered, the page language is set, and the web view's own context menu never opens", async () => {
  for (const [stored, lang] of [
    [null, "en"],
    ["zh-CN", "zh-CN"],
    ["zh-cn", "en"],
  ]) {
    const { page, context, problems } = await openShellPage(suite.browser, `${appServer.url}/`, { language: stored ?? undefined });
    await page.locator("#root > *").first().waitFor({ state: "attached" });
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang, String(stored));
    const prevented = await page.evaluate(() =>
      [document.body, document.querySelector("#root > *")].map((target) => {
        const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 });
        target.dispatchEvent(event);
        return event.defaultPrevented;
      }),
    );
    assert.deepEqual(prevented, [true, true]);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).overflow), "hidden");
    assert.deepEqual(problems, []);
    await context.close();
  }
});
