// Editing commands of the application in Chromium: where new nodes go, Dots
// put into wires, grouping, nudging, aligning and deleting by key, and a
// search hit deep inside a nested canvas brought into view.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite } from "./lib.mjs";
import { APP_PAGE, activeTab, canvasReady, frames, node, nodePlace, openApp, stateLabel, statusText, storedDraft, tabTitles, undoAll } from "./app-lib.mjs";


const suite = browserSuite(APP_PAGE);

const heading = (page, id) => node(page, id).locator(".task-heading");
const nodeIds = (page) => page.$$eval(".react-flow__node", (nodes) => nodes.map((item) => item.dataset.id));
const boxOf = (locator) => locator.boundingBox();

test("nodes added from the library go to the view centre, then right, left and below", async () => {
  const { page, context, problems } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  await page.getByRole("button", { name: "New canvas" }).click();
  await canvasReady(page);
  const entry = page.locator(".library").getByRole("button", { name: "Node template: Numeric Operation" });
  const added = [];
  for (let count = 0; count < 4; count += 1) {
    await entry.dblclick();
    await frames(page);
    const ids = await nodeIds(page);
    added.push(ids.find((id) => !added.includes(id)));
  }
  const places = await Promise.all(added.map((id) => nodePlace(page, id)));
  const box = await boxOf(node(page, added[0]));
  const stage = await boxOf(page.locator(".stage"));
  assert.ok(Math.abs(box.x + box.width / 2 - (stage.x + stage.width / 2)) <= 1, "the first is centred across");
  assert.ok(Math.abs(box.y + box.height / 2 - (stage.y + stage.height / 2)) <= 1, "and down");
  assert.deepEqual(places.slice(1), [
    { x: places[0].x + box.width + 32, y: places[0].y },
    { x: places[0].x - box.width - 32, y: places[0].y },
    { x: places[0].x, y: places[0].y + box.height + 30 },
  ]);
  assert.equal(await page.locator(".react-flow__node.selected").getAttribute("data-id"), added[3]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a double-click on a wire puts a Dot into it, undone in one step", async () => {
  const { page, context } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  await page.locator('.react-flow__edge[data-id="filter-output"] .react-flow__edge-interaction').dblclick({ force: true });
  await frames(page);
  assert.match(await statusText(page), /6 nodes · 6 connections/);
  const dot = await page.locator(".react-flow__node.selected").getAttribute("data-id");
  assert.ok(dot.startsWith("node-"));
  assert.equal(await undoAll(page), 1);
  assert.match(await statusText(page), /5 nodes · 5 connections/);
  assert.equal(await stateLabel(page), "Sample project");
  await context.close();
});

test("arrow keys nudge one step per press, L aligns, Ctrl+G groups and Delete removes the group", async () => {
  const { page, context } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  const source = await nodePlace(page, "source");
  await heading(page, "source").click();
  for (let press = 0; press < 3; press += 1) await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Shift+ArrowDown");
  assert.deepEqual(await nodePlace(page, "source"), { x: source.x + 3, y: source.y + 4 });

  const parameters = await nodePlace(page, "parameters");
  await heading(page, "parameters").click({ modifiers: ["Control"] });
  await page.keyboard.press("l");
  const left = Math.min(source.x + 3, parameters.x);
  assert.deepEqual([(await nodePlace(page, "source")).x, (await nodePlace(page, "parameters")).x], [left, left]);

  await page.keyboard.press("Control+g");
  await frames(page);
  assert.equal(await page.locator(".selection-status-summary").innerText(), "Selected 1 groups");
  const group = await page.locator(".react-flow__node.selected").getAttribute("data-id");
  assert.match(await node(page, group).innerText(), /2 nodes/i);

  // Deleting the group keeps its members.
  await page.keyboard.press("Delete");
  await frames(page);
  assert.deepEqual((await nodeIds(page)).sort(), ["filter", "group-transform", "merge", "output", "parameters", "source"]);
  assert.equal(await undoAll(page), 7, "four nudges, one alignment, one group and one deletion");
  assert.deepEqual(await nodePlace(page, "source"), source);
  await context.close();
});

test("a search hit in a collapsed group of a nested canvas opens its tab and shows the node, and the project stays saved", async () => {
  const { page, context } = await openApp(suite.browser, suite.url + "/");
  await canvasReady(page);
  // Pack two nodes, then put one of them into a collapsed group inside the packed node.
  await heading(page, "source").click();
  await heading(page, "parameters").click({ modifiers: ["Control"] });
  await page.keyboard.press("Control+p");
  await page.locator(".react-flow__node.selected").dblclick();
  await canvasReady(page);
  await heading(page, "source").click();
  await page.keyboard.press("Control+g");
  const group = page.locator(".react-flow__node.selected");
  await group.getByRole("button", { name: "Collapse group" }).click();
  await frames(page);
  assert.equal(await node(page, "source").isVisible(), false);

  // Keep that project as a saved draft and start from it.
  await page.waitForFunction(() => {
    const draft = JSON.parse(localStorage.getItem("vellicor.workspace.v1") ?? "{}");
    return draft.dirty === true && draft.contents.includes('"collapsed":true');
  });
  const { contents } = await storedDraft(page);
  await page.evaluate((text) => {
    localStorage.setItem("vellicor.workspace.v1", JSON.stringify({ dirty: false, contents: text }));
    window.addEventListener("pagehide", (event) => event.stopImmediatePropagation(), true);
  }, contents);
  await page.reload();
  await canvasReady(page);
  assert.equal(await stateLabel(page), "Local draft");
  assert.deepEqual(await tabTitles(page), ["Main canvas"]);

  await page.keyboard.press("Control+f");
  await page.keyboard.type("Data Source");
  await page.keyboard.press("Enter");
  await canvasReady(page);
  assert.notEqual(await activeTab(page), "Main canvas");
  assert.equal((await tabTitles(page)).length, 2);
  await page.waitForFunction(() => document.querySelector('.react-flow__node[data-id="source"]')?.classList.contains("selected"));
  assert.equal(await node(page, "source").isVisible(), true, "its group opened");
  const zoom = await page.locator(".react-flow__viewport").evaluate((element) => new DOMMatrix(element.style.transform).a);
  assert.ok(zoom <= 1);
  const box = await boxOf(node(page, "source"));
  const stage = await boxOf(page.locator(".stage"));
  assert.ok(Math.abs(box.x + box.width / 2 - (stage.x + stage.width / 2)) <= 2, "centred");
  assert.equal(await stateLabel(page), "Local draft");
  await context.close();
});
