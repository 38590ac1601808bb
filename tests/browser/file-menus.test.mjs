// The header's file menu with its recent projects, and the account button with
// its menu, in Chromium: what they show in English and Chinese, on the desktop
// and in a browser, what they hand back, and how they open by keyboard.
import assert from "node:assert/strict";
import { test } from "node:test";


import { TEST_PAGES, browserSuite, recordProblems, screenshot } from "./lib.mjs";


const suite = browserSuite(TEST_PAGES);

const recentKey = "vellicor.recent-projects.v1";
const draftKey = "vellicor.workspace.v1";
const server1 = "https://cloud.example.com";
const cloudKey = (server, userId) => `${recentKey}/${encodeURIComponent(server)}/${userId}`;
const session = (id, username) => ({ server: server1, user: { id, username, role: "user" }, token: "t" });
const alice = session("u-1", "alice");
const bob = session("u-2", "bob");

const task = (id, data) => ({
  id,
  type: "task",
  position: { x: 0, y: 0 },
  data: { title: id, glyph: "box", color: "#6edec4", collapsed: false, inputs: [], outputs: [], ...data },
});
const port = (id) => ({ id, name: id, type: "list" });
const projectText = (name, extra = {}) => JSON.stringify({ format: "vellicor", version: 1, name, nodes: [], edges: [], templates: [], ...extra });
const draft = (dirty, contents) => JSON.stringify({ dirty, contents });
/** Two wires into one input: reading the draft drops one and counts it. */
const twiceIntoOneInput = projectText("", {
  nodes: [task("a", { outputs: [port("out")] }), task("c", { outputs: [port("out")] }), task("b", { inputs: [port("in")] })],
  edges: [
    { id: "w1", source: "a", sourceHandle: "out", target: "b", targetHandle: "in" },
    { id: "w2", source: "c", sourceHandle: "out", target: "b", targetHandle: "in" },
  ],
});

/**
 * Opens the test page. `desktop` makes the page believe it runs in the host;
 * `storage` is put into localStorage before the page's scripts run.
 */
async function menusPage({ language, desktop = false, storage = {}, viewport = { width: 1100, height: 640 } } = {}) {
  const context = await suite.browser.newContext({ viewport, locale: "en-US" });
  await context.addInitScript(
    ({ language, desktop, storage }) => {
      if (desktop) {
        window.__VELLICOR_DESKTOP__ = true;
        window.__VELLICOR_HOST__ = { invoke: () => Promise.reject("no host on this page"), windowLabel: "main" };
      }
      if (language) localStorage.setItem("vellicor.language", language);
      for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
    },
    { language, desktop, storage },
  );
  const page = await context.newPage();
  const problems = recordProblems(page);
  await page.goto(`${suite.url}/file-menus.html`);
  await page.locator(".file-actions .icon-button").waitFor();
  return { page, context, problems };
}

const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

async function set(page, patch) {
  await page.evaluate((patch) => window.__fileMenus.set(patch), patch);
  await frames(page);
}

const calls = (page) => page.evaluate(() => window.__fileMenus.calls.splice(0));
const fileButton = (page) => page.locator(".file-actions > .icon-button");
const accountButton = (page) => page.locator(".cloud-account-button");

/** The focused element: a menu entry by its key, anything else by its accessible name. */
const focusedName = (page) =>
  page.evaluate(() => document.activeElement?.getAttribute("data-context-item") ?? document.activeElement?.getAttribute("aria-label") ?? null);

/** The open menu panels, level 0 first: label, empty text and entries. */
function openPanels(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll(".context-menu-layer [role=menu]")].map((panel) => ({
      id: panel.id,
      label: panel.getAttribute("aria-label"),
      anchored: panel.classList.contains("anchored-menu"),
      empty: panel.querySelector(".context-empty")?.textContent ?? null,
      entries: [...panel.querySelectorAll("[role=menuitem]")].map((button) => ({
        id: button.getAttribute("data-context-item"),
        label: (button.querySelector(".context-item-detail strong") ?? button.querySelector(".context-item-label"))?.textContent,
        description: button.querySelector(".context-item-detail small")?.textContent ?? null,
        shortcut: button.querySelector("kbd")?.textContent ?? null,
        disabled: button.disabled,
        iconHidden: button.firstElementChild?.tagName === "svg" && button.firstElementChild.getAttribute("aria-hidden") === "true",
        iconSize: button.firstElementChild?.getAttribute("width"),
      })),
    })),
  );
}

/** The menu entry with that key. */
const menuEntry = (page, id) => page.locator(`[data-context-item="${id.replace(/[\\"]/g, (character) => `\\${character}`)}"]`);

const labels = (panel) => panel.entries.map((entry) => entry.label);
const ids = (panel) => panel.entries.map((entry) => entry.id);

/** Opens the file menu and its recent submenu; returns the submenu panel. */
async function openRecent(page) {
  await fileButton(page).click();
  await menuEntry(page, "recent").click();
  await page.locator(".context-menu-layer [role=menu]").nth(1).waitFor();
  return (await openPanels(page))[1];
}

async function closeMenus(page) {
  await page.keyboard.press("Escape");
  await page.locator(".context-menu-layer").waitFor({ state: "detached" });
}

const fileEntries = [
  // id, English, Chinese, shortcut
  ["new", "New", "新建", null],
  ["open", "Open", "打开", "Ctrl+O"],
  ["recent", "Recent projects", "最近打开的项目", null],
  ["save", "Save", "保存", "Ctrl+S"],
  ["save-as", "Save as", "另存为", "Ctrl+Shift+S"],
  ["export-png", "Export high-resolution PNG", "导出高清 PNG", null],
  ["settings", "Settings", "设置", null],
  ["help", "Help", "帮助", null],
];

test("the file menu lists its entries with their shortcuts, in English and Chinese, recent projects only on the desktop", async () => {
  for (const { language, desktop } of [
    { language: undefined, desktop: false },
    { language: undefined, desktop: true },
    { language: "zh-CN", desktop: true },
    { language: "zh-CN", desktop: false },
  ]) {
    const chinese = language === "zh-CN";
    const { page, context, problems } = await menusPage({ language, desktop });
    const button = fileButton(page);
    const buttonLabel = chinese ? "文件菜单" : "File menu";
    assert.equal(await button.getAttribute("aria-label"), buttonLabel);
    assert.equal(await button.getAttribute("title"), buttonLabel);
    assert.equal(await button.getAttribute("aria-haspopup"), "menu");
    assert.equal(await button.getAttribute("aria-expanded"), "false");

    await button.click();
    const [panel, ...more] = await openPanels(page);
    assert.equal(more.length, 0);
    assert.equal(panel.label, chinese ? "文件" : "File");
    assert.equal(panel.anchored, true);
    assert.equal(await button.getAttribute("aria-expanded"), "true");
    assert.equal(await button.getAttribute("aria-controls"), panel.id);
    const expected = fileEntries.filter(([id]) => desktop || id !== "recent");
    assert.deepEqual(
      panel.entries.map((entry) => [entry.id, entry.label, entry.shortcut]),
      expected.map(([id, english, source, shortcut]) => [id, chinese ? source : english, shortcut]),
    );
    assert.ok(panel.entries.every((entry) => entry.iconHidden && entry.iconSize === "16" && !entry.disabled));
    assert.equal(await focusedName(page), "new");

    // The menu hangs below the button, its right edge on the button's.
    const buttonBox = await button.boundingBox();
    const panelBox = await page.locator(".context-menu-layer [role=menu]").boundingBox();
    assert.ok(Math.abs(panelBox.x + panelBox.width - (buttonBox.x + buttonBox.width)) < 1.5);
    assert.ok(Math.abs(panelBox.y - (buttonBox.y + buttonBox.height + 6)) < 1.5);

    // A chosen entry closes the menu, hands the focus back, then reports its id.
    await menuEntry(page, "open").click();
    assert.equal(await page.locator(".context-menu-layer").count(), 0);
    assert.deepEqual(await calls(page), [{ call: "command", id: "open", focus: buttonLabel }]);
    assert.equal(await button.getAttribute("aria-expanded"), "false");

    // A second click on the button closes the open menu again.
    await button.click();
    await button.click();
    assert.equal(await page.locator(".context-menu-layer").count(), 0);
    assert.deepEqual(await calls(page), []);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("every command entry reports its own id", async () => {
  const { page, context, problems } = await menusPage();
  for (const [id] of fileEntries.filter(([id]) => id !== "recent")) {
    await fileButton(page).click();
    await menuEntry(page, id).click();
    assert.deepEqual(await calls(page), [{ call: "command", id, focus: "File menu" }]);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("saving needs an open project, the PNG export a canvas with content, and a busy editor disables the whole button", async () => {
  const { page, context, problems } = await menusPage({ desktop: true });
  for (const [settings, disabled] of [
    [{ canSave: true, canExportPng: true }, []],
    [{ canSave: false, canExportPng: true }, ["save", "save-as"]],
    [{ canSave: true, canExportPng: false }, ["export-png"]],
    [{ canSave: false, canExportPng: false }, ["save", "save-as", "export-png"]],
  ]) {
    await set(page, settings);
    await fileButton(page).click();
    const [panel] = await openPanels(page);
    assert.deepEqual(
      panel.entries.filter((entry) => entry.disabled).map((entry) => entry.id),
      disabled,
      JSON.stringify(settings),
    );
    await closeMenus(page);
  }

  // Busy or in full screen: the open menu closes and the button refuses.
  await fileButton(page).click();
  assert.equal((await openPanels(page)).length, 1);
  await set(page, { disabled: true });
  assert.equal(await page.locator(".context-menu-layer").count(), 0);
  assert.equal(await fileButton(page).isDisabled(), true);
  assert.equal(await fileButton(page).getAttribute("aria-expanded"), "false");
  // Enabled again, the menu stays closed until asked for.
  await set(page, { disabled: false });
  assert.equal(await page.locator(".context-menu-layer").count(), 0);
  assert.deepEqual(await calls(page), []);
  assert.deepEqual(problems, []);
  await context.close();
});

test("ArrowDown and ArrowUp on the closed buttons open their menus on the first and the last entry", async () => {
  const { page, context, problems } = await menusPage({ desktop: true });
  await set(page, { session: alice, canSave: false, canExportPng: false });
  for (const [button, key, focused] of [
    [fileButton(page), "ArrowDown", "new"],
    [fileButton(page), "ArrowUp", "help"],
    [accountButton(page), "ArrowDown", "manage"],
    [accountButton(page), "ArrowUp", "logout"],
  ]) {
    await button.focus();
    await page.keyboard.press(key);
    assert.equal(await focusedName(page), focused, `${key} on ${await button.getAttribute("aria-label")}`);
    assert.equal(await button.getAttribute("aria-expanded"), "true");
    // Escape closes and returns the focus to the button.
    await closeMenus(page);
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-expanded")), "false");
    assert.equal(await focusedName(page), await button.getAttribute("aria-label"));
  }
  // Inside the menu the arrows move among the enabled entries, skipping disabled ones.
  await fileButton(page).focus();
  await page.keyboard.press("ArrowDown");
  const path = [];
  for (let step = 0; step < 5; step += 1) {
    await page.keyboard.press("ArrowDown");
    path.push(await focusedName(page));
  }
  assert.deepEqual(path, ["open", "recent", "settings", "help", "new"]);
  // Enter on an entry chooses it.
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Enter");
  assert.deepEqual(await calls(page), [{ call: "command", id: "help", focus: "File menu" }]);
  assert.deepEqual(problems, []);
  await context.close();
});

const localEntries = [
  { kind: "local", target: "\\\\?\\C:\\work\\Plan.vellicor", name: "Plan", openedAt: 300 },
  { kind: "local", target: "C:\\work\\plan.vellicor", name: "", openedAt: 100 },
  { kind: "local", target: "C:\\work\\broken.vellicor", name: "Broken", openedAt: "200" },
  { kind: "local", target: "\\\\?\\UNC\\server\\share\\Shared.vellicor", name: "Shared", openedAt: 50 },
];
const aliceEntries = [{ kind: "cloud", target: "p-7", name: "Alice cloud", openedAt: 250 }];
const bobEntries = [{ kind: "cloud", target: "p-9", name: "Bob cloud", openedAt: 400 }];

const storedLists = {
  [recentKey]: JSON.stringify(localEntries),
  [cloudKey(server1, "u-1")]: JSON.stringify(aliceEntries),
  [cloudKey(server1, "u-2")]: JSON.stringify(bobEntries),
};

test("the recent submenu: local entries in their plain form, the signed-in account's cloud entries, newest first", async () => {
  const { page, context, problems } = await menusPage({ desktop: true, storage: storedLists });
  const plan = ["local:\\\\?\\C:\\work\\Plan.vellicor", "Plan", "C:\\work\\Plan.vellicor"];
  const untitled = ["local:C:\\work\\plan.vellicor", "Untitled project", "C:\\work\\plan.vellicor"];
  const shared = ["local:\\\\?\\UNC\\server\\share\\Shared.vellicor", "Shared", "\\\\server\\share\\Shared.vellicor"];
  for (const [signedIn, expected] of [
    [null, [plan, untitled, shared]],
    [alice, [plan, ["cloud:p-7", "Alice cloud", "Cloud project"], untitled, shared]],
    [bob, [["cloud:p-9", "Bob cloud", "Cloud project"], plan, untitled, shared]],
  ]) {
    await set(page, { session: signedIn });
    const submenu = await openRecent(page);
    assert.equal(submenu.label, "Recent projects");
    assert.deepEqual(
      submenu.entries.map((entry) => [entry.id, entry.label, entry.description]),
      expected,
      signedIn?.user.username ?? "signed out",
    );
    assert.equal(await focusedName(page), expected[0][0]);
    assert.ok(submenu.entries.every((entry) => entry.iconHidden && entry.iconSize === "16"));
    await closeMenus(page);
  }

  // Choosing an entry hands it over as stored.
  await set(page, { session: alice });
  await openRecent(page);
  await menuEntry(page, "cloud:p-7").click();
  await page.locator(".context-menu-layer").waitFor({ state: "detached" });
  assert.deepEqual(await calls(page), [{ call: "open-recent", entry: aliceEntries[0] }]);
  await openRecent(page);
  await menuEntry(page, "local:\\\\?\\C:\\work\\Plan.vellicor").click();
  assert.deepEqual(await calls(page), [{ call: "open-recent", entry: localEntries[0] }]);

  // The list is read anew each time the submenu opens.
  await page.evaluate(
    ([key, list]) => localStorage.setItem(key, list),
    [recentKey, JSON.stringify([{ kind: "local", target: "D:\\new.vellicor", name: "New one", openedAt: 999 }])],
  );
  const reread = await openRecent(page);
  assert.deepEqual(ids(reread), ["local:D:\\new.vellicor", "cloud:p-7"]);
  await closeMenus(page);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the recent submenu offers a dirty draft first while no project is open, and says when it is empty", async () => {
  const recover = (description) => ["recover-draft", "Recover unsaved draft", description];
  const planEntry = ["local:C:\\plan.vellicor", "Plan", "C:\\plan.vellicor"];
  const list = JSON.stringify([{ kind: "local", target: "C:\\plan.vellicor", name: "Plan", openedAt: 1 }]);
  for (const [name, storage, canSave, expected, restored] of [
    ["a dirty draft", { [recentKey]: list, [draftKey]: draft(true, projectText("Draft plan")) }, false, [recover("Draft plan"), planEntry], ["Draft plan", 0]],
    ["a dirty draft, no recent projects", { [draftKey]: draft(true, projectText("")) }, false, [recover("Untitled project")], ["", 0]],
    ["a draft that lost a wire", { [draftKey]: draft(false, twiceIntoOneInput) }, false, [recover("Untitled project")], ["", 1]],
    ["a dirty draft with a project open", { [recentKey]: list, [draftKey]: draft(true, projectText("Draft plan")) }, true, [planEntry]],
    ["a clean draft", { [recentKey]: list, [draftKey]: draft(false, projectText("Draft plan")) }, false, [planEntry]],
    ["an unreadable draft", { [recentKey]: list, [draftKey]: "{broken" }, false, [planEntry]],
    ["nothing stored", {}, false, []],
  ]) {
    const { page, context, problems } = await menusPage({ desktop: true, storage });
    await set(page, { canSave });
    const submenu = await openRecent(page);
    assert.deepEqual(
      submenu.entries.map((entry) => [entry.id, entry.label, entry.description]),
      expected,
      name,
    );
    assert.equal(submenu.empty, expected.length === 0 ? "No recent projects yet." : null, name);
    if (restored) {
      await menuEntry(page, "recover-draft").click();
      const [call] = await calls(page);
      assert.deepEqual([call.call, call.name, call.removedInputEdges], ["restore-draft", ...restored], name);
      if (restored[1]) assert.deepEqual([call.nodes, call.edges], [3, 1]);
    }
    assert.deepEqual(problems, [], name);
    await context.close();
  }
});

test("the open recent submenu in English and Chinese", async () => {
  for (const language of ["en", "zh-CN"]) {
    const storage = { ...storedLists, [draftKey]: draft(true, projectText("Draft plan")) };
    const { page, context, problems } = await menusPage({ language, desktop: true, storage });
    await set(page, { canSave: false, canExportPng: false, session: alice });
    const submenu = await openRecent(page);
    const chinese = language === "zh-CN";
    assert.equal(submenu.label, chinese ? "最近打开的项目" : "Recent projects");
    assert.deepEqual(
      submenu.entries.map((entry) => [entry.label, entry.description]),
      chinese
        ? [
            ["恢复未保存的草稿", "Draft plan"],
            ["Plan", "C:\\work\\Plan.vellicor"],
            ["Alice cloud", "云端项目"],
            ["未命名项目", "C:\\work\\plan.vellicor"],
            ["Shared", "\\\\server\\share\\Shared.vellicor"],
          ]
        : [
            ["Recover unsaved draft", "Draft plan"],
            ["Plan", "C:\\work\\Plan.vellicor"],
            ["Alice cloud", "Cloud project"],
            ["Untitled project", "C:\\work\\plan.vellicor"],
            ["Shared", "\\\\server\\share\\Shared.vellicor"],
          ],
    );
    await menuEntry(page, "local:\\\\?\\C:\\work\\Plan.vellicor").hover();
    await screenshot(page, `file-menu-recent-${language}`);
    await closeMenus(page);

    await page.evaluate(() => localStorage.clear());
    const empty = await openRecent(page);
    assert.equal(empty.empty, chinese ? "还没有最近打开的项目。" : "No recent projects yet.");
    await closeMenus(page);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("the account button: sign in while signed out, the account menu while signed in", async () => {
  for (const language of ["en", "zh-CN"]) {
    const chinese = language === "zh-CN";
    const { page, context, problems } = await menusPage({ language });
    const button = accountButton(page);
    const visible = () => button.evaluate((element) => element.querySelector("span")?.textContent);

    // Signed out: one click asks for the cloud dialog.
    assert.equal(await button.getAttribute("class"), "cloud-account-button");
    assert.equal(await button.getAttribute("aria-label"), chinese ? "登录云端" : "Sign in to cloud");
    assert.equal(await button.getAttribute("title"), chinese ? "登录云端" : "Sign in to cloud");
    assert.equal(await visible(), chinese ? "登录" : "Sign in");
    assert.equal(await button.getAttribute("aria-haspopup"), "dialog");
    assert.equal(await button.getAttribute("aria-expanded"), null);
    await button.click();
    assert.equal(await page.locator(".context-menu-layer").count(), 0);
    assert.deepEqual(await calls(page), [{ call: "projects", focus: chinese ? "登录云端" : "Sign in to cloud" }]);
    // The owner can put the focus back on the button.
    await page.evaluate(() => document.body.focus());
    await page.evaluate(() => window.__fileMenus.focusAccountButton());
    assert.equal(await focusedName(page), chinese ? "登录云端" : "Sign in to cloud");

    // Signed in: the user name, and a menu.
    await set(page, { session: { ...alice, user: { ...alice.user, username: "alice.w" } } });
    assert.equal(await button.getAttribute("class"), "cloud-account-button signed-in");
    assert.equal(await button.getAttribute("aria-label"), "alice.w");
    assert.equal(await button.getAttribute("title"), "alice.w");
    assert.equal(await visible(), "alice.w");
    assert.equal(await button.getAttribute("aria-haspopup"), "menu");
    assert.equal(await button.getAttribute("aria-expanded"), "false");
    assert.equal(await button.evaluate((element) => element.querySelectorAll("svg").length), 2);
    for (const [id, call] of [
      ["manage", "manage"],
      ["projects", "projects"],
      ["logout", "logout"],
    ]) {
      await button.click();
      const [panel] = await openPanels(page);
      assert.equal(panel.label, chinese ? "账号菜单" : "Account menu");
      assert.deepEqual(labels(panel), chinese ? ["管理", "云端项目", "退出"] : ["Manage", "Cloud project", "Sign out"]);
      assert.deepEqual(ids(panel), ["manage", "projects", "logout"]);
      assert.equal(await button.getAttribute("aria-controls"), panel.id);
      await menuEntry(page, id).click();
      assert.deepEqual(await calls(page), [{ call, focus: "alice.w" }]);
    }
    if (!chinese) {
      await button.click();
      await screenshot(page, "account-menu-en");
      await closeMenus(page);
    }

    // The open menu closes when the editor gets busy, and when the session ends.
    await button.click();
    await set(page, { accountDisabled: true });
    assert.equal(await page.locator(".context-menu-layer").count(), 0);
    assert.equal(await button.isDisabled(), true);
    await set(page, { accountDisabled: false });
    await button.click();
    assert.equal((await openPanels(page)).length, 1);
    await set(page, { session: null });
    assert.equal(await page.locator(".context-menu-layer").count(), 0);
    assert.equal(await button.getAttribute("aria-haspopup"), "dialog");
    // Busy while signed out: no dialog either.
    await set(page, { accountDisabled: true });
    await button.click({ force: true });
    assert.deepEqual(await calls(page), []);
    assert.deepEqual(problems, []);
    await context.close();
  }
});
