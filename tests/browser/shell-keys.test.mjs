// The editor's keys in Chromium: the arrow and align keys that move the
// selected nodes before anything else sees them, and the key commands in
// the bubble phase with every condition that keeps a key away from them.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite } from "./lib.mjs";
import { TEST_PAGES, clearLog, openShellPage, shellLog } from "./shell-lib.mjs";

const suite = browserSuite(TEST_PAGES, { needs: "shell.html" });

async function shellPage() {
  const opened = await openShellPage(suite.browser, `${suite.url}/shell.html`);
  await opened.page.locator("#canvas").waitFor();
  return opened;
}

const positions = (page) =>
  page.evaluate(() => Object.fromEntries(window.__shell.graph.nodes.map((node) => [node.id, { ...node.position }])));
const settle = (page) => page.evaluate(() => new Promise((done) => setTimeout(done, 20)));
const bubbleKeys = async (page) => {
  await settle(page);
  return page.evaluate(() => [...window.__shell.bubbleKeys]);
};
/** Changes the page's settings and waits until the key handlers carry them. */
const set = async (page, patch) => {
  await page.evaluate((value) => window.__shell.set(value), patch);
  await settle(page);
};
/** Selects exactly the given node and wire ids. */
const select = async (page, ids) => {
  await page.evaluate((chosen) => {
    const graph = window.__shell.graph;
    const mark = (item) => ({ ...item, selected: chosen.includes(item.id) });
    window.__shell.setGraph({ ...graph, nodes: graph.nodes.map(mark), edges: graph.edges.map(mark) });
  }, ids);
  await settle(page);
};
/** A synthetic key press on the element, for repeats and compositions. */
const dispatchKey = (page, selector, init) =>
  page.evaluate(
    ([where, options]) => {
      const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...options });
      document.querySelector(where).dispatchEvent(event);
      return event.defaultPrevented;
    },
    [selector, init],
  );

test("arrow keys nudge the selected nodes by 1, with Shift by 4, before the page sees them", async () => {
  const { page, context, problems } = await shellPage();
  await page.locator("#canvas").focus();
  const start = await positions(page);
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Shift+ArrowDown");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowUp");
  const end = await positions(page);
  for (const id of ["a", "b"]) assert.deepEqual(end[id], { x: start[id].x, y: start[id].y + 3 }, id);
  assert.deepEqual(end.c, start.c, "an unselected node stays");
  assert.equal((await shellLog(page)).edits, 4, "each press is its own edit");
  assert.deepEqual(await bubbleKeys(page), [], "the keys never went further");
  assert.deepEqual(problems, []);
  await context.close();
});

test("L, R, T and B align two or more selected task nodes; Shift, a group or a single node leave the key alone", async () => {
  const { page, context } = await shellPage();
  await page.locator("#canvas").focus();
  await page.keyboard.press("Shift+L");
  assert.equal((await shellLog(page)).edits, 0, "Shift+L aligns nothing");

  // "a" lies at (40, 40) and "b" at (320, 120); both have the same size.
  const cases = [
    { key: "l", a: { x: 40, y: 40 }, b: { x: 40, y: 120 } },
    { key: "t", a: { x: 40, y: 40 }, b: { x: 320, y: 40 } },
    { key: "R", a: { x: 320, y: 40 }, b: { x: 320, y: 120 } }, // Caps Lock: upper case aligns too
    { key: "b", a: { x: 40, y: 120 }, b: { x: 320, y: 120 } },
  ];
  for (const { key, a, b } of cases) {
    await page.evaluate(() => window.__shell.resetGraph());
    await settle(page);
    await page.keyboard.press(key);
    const moved = await positions(page);
    assert.deepEqual([moved.a, moved.b], [a, b], key);
  }
  assert.equal((await shellLog(page)).edits, 4);

  await select(page, ["a", "g"]);
  await clearLog(page);
  await page.keyboard.press("l");
  assert.deepEqual(await bubbleKeys(page), ["l:open"], "one task node and a group: the key goes on");
  await select(page, ["a"]);
  await page.keyboard.press("r");
  assert.equal((await shellLog(page)).edits, 4);
  await context.close();
});

test("arrow keys stay with text fields, selects, menus, search, library, table tracks and modals, and with wires only", async () => {
  const { page, context } = await shellPage();
  const blocked = ["#text", "#number", "#check", "#select", "#editable", "#menu-item", "#menu-button", "#search-button", "#library-item", "#track"];
  for (const target of blocked) {
    await page.locator(target).focus();
    await page.keyboard.press("ArrowLeft");
  }
  await page.locator("#canvas").focus();
  await page.keyboard.press("Control+ArrowLeft");
  await page.keyboard.press("Alt+ArrowLeft");
  for (const patch of [{ modalOpen: true }, { gesture: true }]) {
    await set(page, patch);
    await page.keyboard.press("ArrowLeft");
    await set(page, { modalOpen: false, gesture: false });
  }
  assert.equal((await shellLog(page)).edits, 0);

  await select(page, ["w1"]);
  await page.locator("#canvas").focus();
  await clearLog(page);
  await page.keyboard.press("ArrowLeft");
  assert.deepEqual(await bubbleKeys(page), ["ArrowLeft:open"], "with only a wire selected the key reaches the page");

  await select(page, ["a"]);
  await set(page, { busy: true });
  await page.keyboard.press("ArrowLeft");
  assert.equal((await shellLog(page)).edits, 1, "busy does not block nudging");
  await context.close();
});

test("key commands run in their order and prevent the browser's action exactly when they are handled", async () => {
  const { page, context } = await shellPage();
  const cases = [
    { target: "#canvas", key: "Control+f", commands: ["openSearch"], prevented: true },
    { target: "#text", key: "Control+f", commands: ["openSearch"], prevented: true },
    { target: "#canvas", key: "Control+f", settings: { hasProject: false }, commands: [], prevented: true },
    { target: "#canvas", key: "f", commands: ["focusSelection"], prevented: true },
    { target: "#text", key: "f", commands: [], prevented: false },
    { target: "#canvas", key: "f", settings: { gesture: true }, commands: [], prevented: false },
    { target: "#canvas", key: "Control+z", commands: ["stepHistory:undo"], prevented: true },
    { target: "#canvas", key: "Meta+y", commands: ["stepHistory:redo"], prevented: true },
    { target: "#check", key: "Control+z", commands: ["stepHistory:undo"], prevented: true },
    { target: "#range", key: "Control+z", commands: ["stepHistory:undo"], prevented: true },
    { target: "#canvas", key: "Control+z", settings: { gesture: true }, commands: ["stepHistory:undo"], prevented: true },
    { target: "#text", key: "Control+z", commands: [], prevented: false },
    { target: "#number", key: "Control+y", commands: [], prevented: false },
    { target: "#search-button", key: "Control+z", commands: [], prevented: false },
    { target: "#library-item", key: "Control+z", commands: [], prevented: false },
    { target: "#canvas", key: "Control+Shift+z", commands: [], prevented: false },
    { target: "#canvas", key: "Control+Alt+z", commands: [], prevented: false },
    { target: "#canvas", key: "Control+c", commands: ["copy"], prevented: true },
    { target: "#canvas", key: "Control+Shift+x", commands: ["cut"], prevented: true },
    { target: "#canvas", key: "Control+c", settings: { copyHandled: false }, commands: ["copy"], prevented: false },
    { target: "#canvas", key: "Control+v", settings: { pasteHandled: false }, commands: ["paste"], prevented: false },
    { target: "#text", key: "Control+c", commands: [], prevented: false },
    { target: "#canvas", key: "Control+g", commands: ["group"], prevented: true },
    { target: "#canvas", key: "Meta+p", commands: ["pack"], prevented: true },
    { target: "#canvas", key: "Control+g", settings: { busy: true }, commands: [], prevented: true },
    { target: "#canvas", key: "Control+p", settings: { hasActiveLocation: false }, commands: [], prevented: false },
    { target: "#text", key: "Control+g", commands: [], prevented: false },
    { target: "#canvas", key: "Control+Shift+g", commands: [], prevented: false },
    { target: "#text", key: "Control+s", commands: ["file:save"], prevented: true },
    { target: "#canvas", key: "Control+Shift+S", commands: ["file:save-as"], prevented: true },
    { target: "#canvas", key: "Control+s", settings: { busy: true }, commands: [], prevented: true },
    { target: "#canvas", key: "Control+o", commands: ["file:open"], prevented: true },
    { target: "#canvas", key: "Control+o", settings: { busy: true }, commands: [], prevented: true },
    { target: "#canvas", key: "Control+a", commands: [], prevented: true },
    { target: "#check", key: "Meta+a", commands: [], prevented: true },
    { target: "#canvas", key: "Control+Shift+a", commands: [], prevented: true },
    { target: "#text", key: "Control+a", commands: [], prevented: false },
    { target: "#number", key: "Control+a", commands: [], prevented: false },
    { target: "#canvas", key: "Control+a", settings: { modalOpen: true }, commands: [], prevented: false },
    { target: "#canvas", key: "Delete", commands: ["delete"], prevented: true },
    { target: "#canvas", key: "Control+Delete", commands: ["delete"], prevented: true },
    { target: "#canvas", key: "Backspace", commands: [], prevented: false },
    { target: "#text", key: "Delete", commands: [], prevented: false },
    { target: "#canvas", key: "Control+s", settings: { modalOpen: true }, commands: [], prevented: false },
    { target: "#menu-item", key: "Control+s", commands: [], prevented: false },
  ];
  for (const { target, key, settings = {}, commands, prevented } of cases) {
    await set(page, settings);
    await page.locator(target).focus();
    await clearLog(page);
    await page.keyboard.press(key);
    const label = `${key} in ${target} with ${JSON.stringify(settings)}`;
    assert.deepEqual((await shellLog(page)).commands, commands, label);
    const seen = await bubbleKeys(page);
    assert.equal(seen.length, 1, label);
    assert.equal(seen[0].endsWith(":prevented"), prevented, `${label}: ${seen[0]}`);
    await set(page, { busy: false, gesture: false, hasProject: true, hasActiveLocation: true, modalOpen: false, copyHandled: true, pasteHandled: true });
  }
  await context.close();
});

test("Escape closes search, then drops a cut, then closes the panel, then leaves full screen", async () => {
  const { page, context } = await shellPage();
  await set(page, { searchOpen: true, holdsCut: true, panel: "library", fullScreen: true });
  await page.locator("#canvas").focus();
  await clearLog(page);
  for (let press = 0; press < 5; press += 1) {
    await page.keyboard.press("Escape");
    await settle(page);
  }
  assert.deepEqual((await shellLog(page)).commands, ["closeSearch", "dropCut", "closePanel", "setFullScreen:false"]);
  assert.deepEqual(await bubbleKeys(page), ["Escape:prevented", "Escape:open", "Escape:open", "Escape:open", "Escape:open"]);
  await context.close();
});

test("held keys: copy, cut and paste run once, F focuses once, and keys of an input method are left alone", async () => {
  const { page, context } = await shellPage();
  await clearLog(page);
  const repeats = [
    { init: { key: "v", ctrlKey: true, repeat: true }, prevented: true },
    { init: { key: "c", metaKey: true, repeat: true }, prevented: true },
    { init: { key: "f", repeat: true }, prevented: true },
    { init: { key: "g", ctrlKey: true, repeat: true }, prevented: true },
    { init: { key: "s", ctrlKey: true, isComposing: true }, prevented: false },
    { init: { key: "Delete", keyCode: 229 }, prevented: false },
  ];
  for (const { init, prevented } of repeats) {
    assert.equal(await dispatchKey(page, "#canvas", init), prevented, JSON.stringify(init));
  }
  assert.deepEqual((await shellLog(page)).commands, []);
  assert.equal(await dispatchKey(page, "#canvas", { key: "v", ctrlKey: true }), true);
  assert.deepEqual((await shellLog(page)).commands, ["paste"]);
  await context.close();
});
