// The library panel in Chromium: folders with their unsaved marks and notes,
// search with the words that find comment and Dot nodes, selection ranges,
// touch double taps, drags onto folders, the context menus and the create
// form, in English and Chinese, with pictures kept in artifacts/.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { browserSuite, openPage, ROOT, screenshot } from "./lib.mjs";

const suite = browserSuite(process.env.TEST_PAGES ?? join(ROOT, "frontend/dist-test"));

async function panelPage(query = "lang=en", { touch = false } = {}) {
  const url = `${suite.url}/library-panel.html?${query}`;
  const viewport = { width: 700, height: 820 };
  let opened;
  if (touch) {
    const context = await suite.browser.newContext({ viewport, hasTouch: true });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(String(error)));
    await page.goto(url);
    opened = { page, context, problems };
  } else {
    opened = await openPage(suite.browser, url, { viewport });
  }
  await opened.page.locator("body[data-ready=true]").waitFor();
  await opened.page.locator(".library .template-item").first().waitFor();
  return opened;
}

const events = (page) => page.evaluate(() => window.testEvents.filter(([kind]) => kind !== "view"));
const clearEvents = (page) => page.evaluate(() => (window.testEvents.length = 0));
const entry = (page, title) => page.locator(".library").getByRole("button", { name: `Node template: ${title}`, exact: true });
const section = (page, path) => page.locator(`section[data-library-folder="${path}"]`);
const notes = (page, path) => section(page, path).locator(":scope > .library-list > .library-empty").allTextContents();
const menuItems = (page) => page.getByRole("menu").getByRole("menuitem").evaluateAll((items) => items.map((item) => `${item.textContent}${item.disabled || item.getAttribute("aria-disabled") === "true" ? " (disabled)" : ""}`));

test("folders show their presets, marks and notes, and the search finds comment and Dot nodes by their words", async () => {
  const { page, context, problems } = await panelPage();
  const topFolders = await page.$$eval(".library-content > section", (sections) => sections.map((item) => item.dataset.libraryFolder));
  assert.deepEqual(topFolders, ["Basic", "Empty", "Sources"]);
  assert.deepEqual(await section(page, "Sources").locator("section").evaluateAll((items) => items.map((item) => item.dataset.libraryFolder)), ["Sources/Files"]);
  // Presets missing from the library or different there carry the mark, and so does every folder above them.
  const marked = await page.$$eval(".template-item:not([hidden])", (items) => items.filter((item) => item.querySelector(".library-unsaved-mark")).map((item) => item.dataset.templateId));
  assert.deepEqual(marked.sort(), ["clean", "fetch", "mean"]);
  const markedFolders = await page.$$eval(".library-section-toggle", (toggles) => toggles.filter((toggle) => toggle.querySelector(".library-unsaved-mark")).map((toggle) => toggle.closest("section").dataset.libraryFolder));
  assert.deepEqual(markedFolders, ["Sources"]);
  assert.equal(await page.locator(".library-file-issues summary").textContent(), "1 node files could not be read");
  assert.equal(await entry(page, "Clean rows").locator("small").textContent(), "2 rows · 3 columns");
  assert.deepEqual(await notes(page, "Empty"), ["Drop nodes here"]);
  assert.deepEqual(await notes(page, "Basic"), []);
  await screenshot(page, "library-panel-en-folders");

  const search = page.getByRole("searchbox", { name: "Search nodes" });
  const cases = [
    ["note", ["comment"]],
    ["REROUTE", ["dot"]],
    ["  rows ", ["clean"]],
    ["nothing like this", []],
  ];
  for (const [query, ids] of cases) {
    await search.fill(query);
    assert.deepEqual(await page.$$eval(".template-item:not([hidden])", (items) => items.map((item) => item.dataset.templateId)), ids, query);
    // Folders stay; the empty ones say that nothing matched, the system group too.
    assert.deepEqual(await notes(page, "Empty"), ["No matching nodes"], query);
  }
  assert.deepEqual(await notes(page, "Basic"), ["No matching nodes"]);
  await search.fill("note");
  await screenshot(page, "library-panel-en-search");
  await search.fill("");
  assert.deepEqual(await notes(page, "Empty"), ["Drop nodes here"]);

  // Folding keeps the folder, hides its list and says so.
  const toggle = section(page, "Sources").locator(".library-section-toggle").first();
  await toggle.click();
  assert.equal(await toggle.getAttribute("aria-expanded"), "false");
  assert.equal(await entry(page, "Fetch page").count(), 0);
  await toggle.click();
  assert.equal(await entry(page, "Fetch page").count(), 1);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a click picks, Ctrl adds, Shift takes the range in the order shown; a drag carries the picked presets to a folder", async () => {
  const { page, context, problems } = await panelPage();
  const pressed = () => page.$$eval(".template-item[aria-pressed=true]", (items) => items.map((item) => item.dataset.templateId));
  // Shift without an earlier click picks only the clicked entry, which becomes the anchor.
  await entry(page, "Tally").click({ modifiers: ["Shift"] });
  assert.deepEqual(await pressed(), ["tally"]);
  await entry(page, "Fetch page").click({ modifiers: ["Shift"] });
  const shown = await page.$$eval(".template-item:not([hidden])", (items) => items.map((item) => item.dataset.templateId));
  const [first, last] = [shown.indexOf("fetch"), shown.indexOf("tally")].sort((a, b) => a - b);
  assert.ok(last - first > 2);
  assert.deepEqual(await pressed(), shown.slice(first, last + 1));
  await entry(page, "Mean").click();
  await entry(page, "Tally").click({ modifiers: ["Control"] });
  assert.deepEqual(await pressed(), ["mean", "tally"]);
  assert.deepEqual(await events(page), []);

  // Both picked presets onto the heading: to the top level; onto a folder: there.
  await entry(page, "Mean").dragTo(page.locator(".library .panel-heading"));
  await entry(page, "Tally").dragTo(section(page, "Empty").locator(".library-section-toggle"));
  // A built-in onto a folder does nothing, and nothing goes into the system group.
  await entry(page, "Comment").dragTo(section(page, "Empty").locator(".library-section-toggle"));
  await entry(page, "CSV reader").dragTo(section(page, "Basic").locator(".library-section-toggle"));
  assert.deepEqual(await events(page), [
    ["move", ["mean.json", "tally.json"], ""],
    ["move", ["mean.json", "tally.json"], "Empty"],
  ]);
  assert.equal(await page.locator(".library-drop-active, .library-root-drop-active").count(), 0);

  // A double click and Enter add.
  await clearEvents(page);
  await entry(page, "Mean").dblclick();
  await entry(page, "Tally").press("Enter");
  assert.deepEqual(await events(page), [
    ["add", "mean"],
    ["add", "tally"],
  ]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("two touch taps within 400 ms add once, and the double click that follows adds nothing more", async () => {
  const { page, context, problems } = await panelPage("lang=en", { touch: true });
  const mean = entry(page, "Mean");
  const box = await mean.boundingBox();
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  // The page's clock stands still between the taps: on a starved machine the
  // test's own steps can be further apart than a person's fingers ever are.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
  await page.touchscreen.tap(point.x, point.y);
  await page.touchscreen.tap(point.x, point.y);
  await mean.dispatchEvent("dblclick");
  assert.deepEqual(await events(page), [["add", "mean"]]);
  // A tap long after the last one is a first tap again.
  await page.clock.fastForward(450);
  await page.touchscreen.tap(point.x, point.y);
  assert.deepEqual(await events(page), [["add", "mean"]]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("context menus: presets save only what is unsaved, folders and the background offer new items, built-ins and Basic none", async () => {
  for (const language of ["en", "zh-CN"]) {
    const { page, context, problems } = await panelPage(`lang=${language}`);
    const en = language === "en";
    const name = (zh, english) => (en ? english : zh);
    const menu = page.getByRole("menu");
    const entryOf = (id) => page.locator(`.template-item[data-template-id="${id}"]`);

    await entryOf("comment").click({ button: "right" });
    await section(page, "Basic").locator(".library-section-toggle").click({ button: "right" });
    assert.equal(await menu.count(), 0);

    await entryOf("tally").click({ button: "right" });
    assert.equal(await menu.getAttribute("aria-label"), name("节点库菜单", "Node library menu"));
    assert.deepEqual(await menuItems(page), [name("保存", "Save") + " (disabled)", name("删除", "Delete")]);
    await page.keyboard.press("Escape");

    await entryOf("mean").click();
    await entryOf("tally").click({ modifiers: ["Control"] });
    await entryOf("comment").click({ modifiers: ["Control"] });
    await entryOf("mean").click({ button: "right" });
    assert.deepEqual(await menuItems(page), [name("保存", "Save"), name("删除", "Delete")]);
    await screenshot(page, `library-panel-${language}-context-menu`);
    await menu.getByRole("menuitem", { name: name("保存", "Save") }).click();
    await entryOf("mean").click({ button: "right" });
    await menu.getByRole("menuitem", { name: name("删除", "Delete") }).click();

    await section(page, "Empty").locator(".library-section-toggle").click({ button: "right" });
    assert.deepEqual(await menuItems(page), [name("新建节点", "New node"), name("删除分组", "Delete group")]);
    await menu.getByRole("menuitem", { name: name("删除分组", "Delete group") }).click();

    const area = await page.locator(".library-content").boundingBox();
    await page.locator(".library-content").dispatchEvent("contextmenu", { button: 2, clientX: area.x + 20, clientY: area.y + area.height - 10 });
    assert.deepEqual(await menuItems(page), [name("新建节点", "New node"), name("新建分组", "New group")]);
    await page.keyboard.press("Escape");
    assert.deepEqual(await events(page), [
      ["save", ["mean"]],
      ["remove", ["mean", "tally"]],
      ["removeGroup", "Empty"],
    ]);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("an entry's context menu takes every hover title of the entry away while it is open, and gives them back however it closes", async () => {
  const { page, context, problems } = await panelPage();
  const item = page.locator('.template-item[data-template-id="mean"]');
  const menu = page.getByRole("menu");
  // The titles the system could draw: each element's title and each drawing's own title (the unsaved mark's).
  const titles = () =>
    item.evaluate((button) => [
      ...[button, ...button.querySelectorAll("[title]")].map((element) => element.getAttribute("title")).filter((title) => title !== null),
      ...[...button.querySelectorAll("svg > title")].map((title) => title.textContent),
    ]);
  const before = await titles();
  assert.deepEqual(before, ["Double-click to add to the canvas", "Mean", "Unsaved in the node library"]);
  // Opened where a person right-clicks the entry; the name beside or above the point loses its title all the same.
  const cases = [
    ["the icon", ".node-glyph", () => page.keyboard.press("Escape")],
    ["the summary line", "small", () => page.locator(".library .panel-heading h2").click()],
    ["the name", "strong", () => menu.getByRole("menuitem", { name: "Save" }).click()],
  ];
  for (const [where, part, close] of cases) {
    await item.locator(part).click({ button: "right" });
    await menu.waitFor();
    assert.deepEqual(await titles(), [], where);
    await close();
    await menu.waitFor({ state: "detached" });
    assert.deepEqual(await titles(), before, where);
  }
  assert.deepEqual(await events(page), [["save", ["mean"]]]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the create form: a folder path, a preset that fails keeps its name and message, and Escape waits while it is being created", async () => {
  for (const language of ["en", "zh-CN"]) {
    const { page, context, problems } = await panelPage(`lang=${language}`);
    const en = language === "en";
    const name = (zh, english) => (en ? english : zh);
    const newGroup = page.getByRole("button", { name: name("新建分组", "New group"), exact: true });
    const newNode = page.getByRole("button", { name: name("新建节点", "New node"), exact: true });

    await newGroup.click();
    const folderInput = page.getByRole("textbox", { name: name("节点库分组名称", "Library folder name") });
    assert.equal(await folderInput.evaluate((input) => input === document.activeElement), true);
    assert.equal(await folderInput.getAttribute("placeholder"), name("分组名称或 分组/子组", "Folder or Folder/Subfolder"));
    assert.equal(await newGroup.getAttribute("aria-pressed"), "true");
    const create = page.getByRole("button", { name: name("创建节点库分组", "Create library folder") });
    assert.equal(await create.isDisabled(), true);
    await folderInput.fill("Reports/2026");
    await screenshot(page, `library-panel-${language}-new-folder`);
    await folderInput.press("Enter");
    assert.equal(await folderInput.count(), 0);

    // The folder menu's New node puts the preset into that folder.
    await section(page, "Sources").locator(".library-section-toggle").first().click({ button: "right" });
    await page.getByRole("menuitem", { name: name("新建节点", "New node") }).click();
    const presetInput = page.getByRole("textbox", { name: name("预定义节点名称", "Preset name") });
    await page.evaluate(() => (window.holdCreate = true));
    await presetInput.fill("Tally");
    await presetInput.press("Enter");
    // Busy: the tools and the submit button are off, and Escape does not close the form.
    assert.equal(await newNode.isDisabled(), true);
    assert.equal(await page.getByRole("button", { name: name("创建预定义节点", "Create preset") }).isDisabled(), true);
    await presetInput.press("Escape");
    assert.equal(await presetInput.count(), 1);
    await page.evaluate(() => window.finishCreate("节点库中已有同名节点，请使用其他名称。"));
    const error = page.locator(".library-form-error");
    await error.waitFor();
    assert.equal(await error.getAttribute("role"), "alert");
    assert.equal(await error.textContent(), name("节点库中已有同名节点，请使用其他名称。", "A node with this name already exists in the library. Choose a different name."));
    assert.equal(await presetInput.inputValue(), "Tally");
    assert.equal(await presetInput.getAttribute("aria-describedby"), await error.getAttribute("id"));
    await page.waitForFunction(() => document.activeElement?.getAttribute("aria-invalid") === "true");
    await presetInput.fill("Tally 2");
    assert.equal(await error.count(), 0);
    await presetInput.press("Enter");
    await page.evaluate(() => window.finishCreate());
    await presetInput.waitFor({ state: "detached" });

    // Escape closes the form when nothing is pending, and keeps the key from others.
    await newNode.click();
    const pressed = page.evaluate(() => new Promise((done) => {
      let reached = false;
      window.addEventListener("keydown", () => (reached = true), { once: true });
      setTimeout(() => done(reached), 100);
    }));
    await presetInput.press("Escape");
    assert.equal(await pressed, false);
    assert.equal(await presetInput.count(), 0);
    assert.deepEqual(await events(page), [
      ["createGroup", "Reports/2026"],
      ["createTemplate", "Tally", "Sources"],
      ["createTemplate", "Tally 2", "Sources"],
    ]);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("the panel in Chinese: folders, marks, search and the files that could not be read", async () => {
  const { page, context, problems } = await panelPage("lang=zh-CN");
  assert.equal(await page.locator(".library-file-issues summary").textContent(), "1 个节点文件无法读取");
  assert.deepEqual(await notes(page, "Empty"), ["将节点拖到此处"]);
  await screenshot(page, "library-panel-zh-CN-folders");
  await page.getByRole("searchbox", { name: "搜索节点" }).fill("备注");
  assert.deepEqual(await page.$$eval(".template-item:not([hidden])", (items) => items.map((item) => item.dataset.templateId)), ["comment"]);
  assert.deepEqual(await notes(page, "Empty"), ["没有匹配的节点"]);
  await screenshot(page, "library-panel-zh-CN-search");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a preset that the library holds in two files is named with both files, in English and Chinese", async () => {
  for (const [language, summary, message] of [
    ["en", "2 node files could not be read", "tally.json Two node files have the same ID; remove one of them: Sources/tally.json, tally.json"],
    ["zh-CN", "2 个节点文件无法读取", "tally.json 两个节点文件的 ID 相同，请删除其中一个：Sources/tally.json, tally.json"],
  ]) {
    const { page, context, problems } = await panelPage(`lang=${language}&duplicate`);
    const issues = page.locator(".library-file-issues");
    assert.equal(await issues.locator("summary").textContent(), summary);
    await issues.locator("summary").click();
    assert.deepEqual(await issues.locator("li").allTextContents(), ["broken.json " + (language === "en" ? "Could not read node file" : "节点文件无法读取"), message]);
    await screenshot(page, `library-panel-${language}-duplicate-id`);
    assert.deepEqual(problems, []);
    await context.close();
  }
});
