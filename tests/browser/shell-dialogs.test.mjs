// The shell's dialogs in Chromium, mounted twice by React's development
// mode: the help dialog with its shortcut table, the file dialogs' shell
// with Escape and backdrop, the storage choice and the preset conflicts;
// and the status bar in both languages.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { ROOT, screenshot, browserSuite } from "./lib.mjs";
import { CJK, TEST_PAGES, clearLog, openShellPage, pageTexts, shellLog } from "./shell-lib.mjs";

const suite = browserSuite(TEST_PAGES, { needs: "shell.html" });

async function shellPage(options) {
  const opened = await openShellPage(suite.browser, `${suite.url}/shell.html`, options);
  await opened.page.locator("#canvas").waitFor();
  return opened;
}

const openDialog = (page) =>
  page.evaluate(() => {
    const dialog = document.querySelector("dialog");
    return dialog ? { open: dialog.open, modal: dialog.matches(":modal"), count: document.querySelectorAll("dialog").length } : null;
  });
const focusedLabel = (page) => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent?.trim());

const englishRows = [
  ["Left-drag on empty canvas", "Select nodes or any connections intersecting the selection box"],
  ["Ctrl / Shift + click", "Add nodes or connections to the selection"],
  ["Left-drag a node's header or body", "Move a node or selection and update its group bounds"],
  ["Alt + left-drag", "Keep group bounds fixed while dragging and update membership on release"],
  ["L / R / T / B", "Align selected nodes left, right, top, or bottom"],
  ["Arrow keys", "Nudge nodes or groups by 1 canvas unit"],
  ["Shift + arrow keys", "Move by 4 canvas units"],
  ["Double-click a node name, property name, group name, or comment", "Edit text on the canvas"],
  ["Double-click a connection", "Insert a Dot at the clicked point"],
  ["Ctrl + G", "Create a group containing the selected objects"],
  ["Ctrl + P", "Pack two or more selected nodes into a single node"],
  ["Drag the bottom-right corner of a group", "Resize a selected group"],
  ["Delete", "Delete selected nodes or connections"],
  ["Ctrl + Z", "Undo the last project edit"],
  ["Ctrl + Y", "Redo the last undone edit"],
  ["Ctrl + C / X / V", "Copy, cut, or paste nodes and their connections"],
  ["Ctrl + S / O", "Save or open a project"],
  ["Ctrl + Shift + S", "Save as a local or cloud project"],
  ["Ctrl + F", "Search node names, property names, or comments"],
  ["F", "Focus selection"],
  ["F3 / Shift + F3", "Go to the next or previous match"],
  ["Alt + ↑ / ↓", "Reorder a focused port or property"],
  ["Middle-drag / scroll wheel", "Pan / zoom the canvas"],
  ["Esc", "Cancel connecting or cutting, close a panel, or leave full screen"],
];

// The help names the editor's automation option and the guide, each set
// apart; the guide it names is there, beside the README.
async function automationNames(page) {
  const guide = await page.textContent(".shortcuts-note code");
  assert.ok(existsSync(join(ROOT, guide)), `${guide} is in the repository`);
  return { option: await page.textContent(".shortcuts-note kbd"), guide };
}

const helpRows = (page) =>
  page.$$eval(".shortcut-list .shortcut-row", (rows) => rows.map((row) => [row.querySelector("dt kbd").textContent, row.querySelector("dd").textContent]));

test("the help dialog lists the 24 shortcuts in order, in English and in Chinese, and closes three ways", async () => {
  const { page, context, problems } = await shellPage();
  await page.click("#open-help");
  assert.deepEqual(await openDialog(page), { open: true, modal: true, count: 1 });
  assert.equal(await page.getByRole("dialog", { name: "Keyboard shortcuts and canvas controls" }).count(), 1);
  assert.equal(await focusedLabel(page), "Close help");
  assert.deepEqual(await helpRows(page), englishRows);
  assert.equal(
    await page.textContent(".shortcuts-note"),
    "Start the editor as vellicor --automation FOLDER to let another program drive it through request files in that folder. " +
      "See AI-CLI.md for the requests, the replies and every operation.",
  );
  assert.deepEqual(await automationNames(page), { option: "vellicor --automation FOLDER", guide: "AI-CLI.md" });
  const chinese = (await pageTexts(page)).filter((text) => CJK.test(text));
  assert.deepEqual(chinese, [], "no Chinese text in the English help");
  await screenshot(page, "shell-help-en");

  // Escape, the close button and the backdrop each close it; a click on its content does not.
  const box = await page.locator("dialog").boundingBox();
  const closers = [
    async () => page.keyboard.press("Escape"),
    async () => page.getByRole("button", { name: "Close help" }).click(),
    async () => page.mouse.click(box.x - 12, box.y + 40),
  ];
  for (const close of closers) {
    if (!(await openDialog(page))) await page.click("#open-help");
    await page.mouse.click(box.x + 4, box.y + 4); // the dialog's own padding
    await page.mouse.click(box.x + box.width / 2, box.y + box.height - 30);
    assert.ok(await openDialog(page), "a click inside keeps it");
    await clearLog(page);
    await close();
    assert.deepEqual((await shellLog(page)).commands, ["close:help"]);
    assert.equal(await openDialog(page), null);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("the help dialog in Chinese", async () => {
  const { page, context, problems } = await shellPage({ language: "zh-CN" });
  await page.click("#open-help");
  assert.equal(await page.textContent("#shortcuts-title"), "快捷键与画布操作");
  const rows = await helpRows(page);
  assert.equal(rows.length, 24);
  assert.deepEqual(rows[0], ["左键拖动画布空白处", "框选节点，或框选穿过选框的多条连线"]);
  assert.deepEqual(rows[9], ["Ctrl + G", "创建分组，可将所选节点或分组归入其中"]);
  assert.deepEqual(rows[23], ["Esc", "取消连线或剪切，关闭面板或退出全屏"]);
  assert.equal(
    await page.textContent(".shortcuts-note"),
    "用 vellicor --automation FOLDER 启动编辑器后，其他程序即可通过该文件夹中的请求文件驱动编辑器。请求、回复和全部操作的说明见 AI-CLI.md。",
  );
  assert.deepEqual(await automationNames(page), { option: "vellicor --automation FOLDER", guide: "AI-CLI.md" });
  await screenshot(page, "shell-help-zh");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a file dialog asks its parent on Escape and on the backdrop, and stays open until the parent removes it", async () => {
  const { page, context, problems } = await shellPage();
  await page.click("#open-sticky");
  assert.deepEqual(await openDialog(page), { open: true, modal: true, count: 1 });
  const box = await page.locator("dialog").boundingBox();
  await clearLog(page);
  await page.keyboard.press("Escape");
  await page.mouse.click(box.x + box.width + 20, box.y + box.height + 20);
  await page.mouse.click(box.x + 3, box.y + box.height - 3); // inside the padding
  await page.click("#sticky-body");
  await page.getByRole("button", { name: "Close file dialog" }).click();
  assert.deepEqual((await shellLog(page)).commands, ["close:sticky", "close:sticky", "close:sticky"]);
  assert.deepEqual(await openDialog(page), { open: true, modal: true, count: 1 }, "the parent decides");

  // Effects cleaned up and run again on the same element, as the development double mount does.
  await page.evaluate(() => window.__shell.hideDialogs(true));
  await page.evaluate(() => window.__shell.hideDialogs(false));
  assert.deepEqual(await openDialog(page), { open: true, modal: true, count: 1 });
  await page.keyboard.press("Escape");
  assert.deepEqual((await shellLog(page)).commands.at(-1), "close:sticky");

  await page.click("#sticky-done");
  assert.equal(await openDialog(page), null);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the storage choice: titles and choices for opening and saving, the local choice focused", async () => {
  const { page, context, problems } = await shellPage();
  const views = [
    { button: "#open-storage-open", title: "Open project", local: "Open local project", cloud: "Open cloud project", view: "open" },
    { button: "#open-storage-save", title: "Save as", local: "Save as local project", cloud: "Save as cloud project", view: "save-as" },
  ];
  for (const { button, title, local, cloud, view } of views) {
    for (const choice of ["local", "cloud"]) {
      await page.click(button);
      assert.equal(await page.getByRole("dialog", { name: title }).count(), 1);
      assert.deepEqual(await page.$$eval(".project-options button", (buttons) => buttons.map((b) => b.textContent)), [local, cloud]);
      assert.equal(await focusedLabel(page), local);
      await clearLog(page);
      await page.getByRole("button", { name: choice === "local" ? local : cloud }).click();
      assert.deepEqual((await shellLog(page)).commands, [`${choice}:${view}`]);
      assert.equal(await openDialog(page), null);
    }
  }
  await page.click("#open-storage-open");
  await page.keyboard.press("Escape");
  assert.equal(await openDialog(page), null);
  assert.deepEqual(problems, []);
  await context.close();
});

test("preset conflicts: library names only where they differ, Cancel focused, each choice and Escape reported", async () => {
  const { page, context, problems } = await shellPage();
  await page.click("#open-conflicts");
  assert.equal(await page.getByRole("dialog", { name: "Preset conflicts" }).count(), 1);
  assert.deepEqual(
    await page.$$eval(".template-conflict-list li", (items) => items.map((item) => [...item.children].map((child) => child.textContent))),
    [["Read orders"], ["Filter", "Library name: Filter rows"], ["template-3"]],
  );
  assert.equal(await focusedLabel(page), "Cancel");
  assert.deepEqual(await page.$$eval(".dialog-actions button", (buttons) => buttons.map((b) => b.textContent)), [
    "Cancel",
    "Keep project definitions",
    "Replace with library definitions",
  ]);
  const choices = [
    [async () => page.getByRole("button", { name: "Cancel" }).click(), "choose:null"],
    [async () => page.getByRole("button", { name: "Keep project definitions" }).click(), "choose:project"],
    [async () => page.getByRole("button", { name: "Replace with library definitions" }).click(), "choose:local"],
    [async () => page.keyboard.press("Escape"), "choose:null"],
    [async () => page.getByRole("button", { name: "Close file dialog" }).click(), "choose:null"],
  ];
  for (const [choose, logged] of choices) {
    if (!(await openDialog(page))) await page.click("#open-conflicts");
    await clearLog(page);
    await choose();
    assert.deepEqual((await shellLog(page)).commands, [logged]);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("the status bar counts task nodes and wires and names the selection, in the current language", async () => {
  const { page, context } = await shellPage();
  const status = () =>
    page.evaluate(() => ({
      graph: document.querySelector(".graph-status").textContent,
      names: document.querySelector(".selection-status-names")?.textContent ?? "",
      tooltip: document.querySelector(".selection-status-names")?.title ?? "",
      summary: document.querySelector(".selection-status-summary").textContent,
      more: !!document.querySelector(".selection-status-more"),
    }));
  assert.deepEqual(await status(), {
    graph: "3 nodes · 2 connections",
    names: "Read orders, Filter rows",
    tooltip: "Read orders, Filter rows",
    summary: "Selected 2 nodes",
    more: false,
  });
  await page.selectOption(".language-switch", "zh-CN");
  assert.deepEqual(await status(), {
    graph: "3 个节点 · 2 条连线",
    names: "Read orders、Filter rows",
    tooltip: "Read orders、Filter rows",
    summary: "已选择 2 个节点",
    more: false,
  });
  assert.equal(await page.evaluate(() => [document.documentElement.lang, localStorage.getItem("vellicor.language")].join()), "zh-CN,zh-CN");
  await context.close();
});
