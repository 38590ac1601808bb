// The toolbar: tool and history buttons, the arrow style of new wires, the
// structure commands, and the in-place editors and collapse buttons of cards.
import assert from "node:assert/strict";
import { before, test } from "node:test";
import { box, centre, graphOf, io, loadGraph, nodeOf, openCanvas, setViewport, canvasSuite } from "./canvas-lib.mjs";

const env = canvasSuite();
let page;

before(async () => {
  ({ page } = await openCanvas(env));
});

test("the toolbar's buttons follow the canvas state and report presses", async () => {
  await loadGraph(page, { nodes: [io("a", 0, 0), io("b", 300, 0)] });
  const tools = page.getByRole("group", { name: "Canvas tools" });
  const select = tools.getByRole("button", { name: "Select", exact: true });
  const pan = tools.getByRole("button", { name: "Pan", exact: true });
  assert.equal(await select.getAttribute("aria-pressed"), "true");
  await pan.click();
  assert.equal(await pan.getAttribute("aria-pressed"), "true");
  assert.match(await page.locator("section.stage").getAttribute("class"), /tool-hand/);
  await select.click();
  const undo = tools.getByRole("button", { name: "Undo", exact: true });
  assert.equal(await undo.isDisabled(), true);
  assert.equal(await undo.getAttribute("title"), "Undo (Ctrl+Z)");
  assert.equal(await undo.getAttribute("aria-keyshortcuts"), "Control+Z");
  assert.equal(await tools.getByRole("button", { name: "Pack into node", exact: true }).isDisabled(), true);
  assert.equal(await tools.getByRole("button", { name: "Delete selection", exact: true }).isDisabled(), true);
  await page.locator('.react-flow__node[data-id="a"] .task-title').click();
  await page.locator('.react-flow__node[data-id="b"] .task-title').click({ modifiers: ["Shift"] });
  assert.equal(await tools.getByRole("button", { name: "Pack into node", exact: true }).isDisabled(), false);
  await tools.getByRole("button", { name: "Create group", exact: true }).click();
  const frame = (await graphOf(page)).nodes.find((node) => node.type === "frame");
  assert.ok(frame, "a group was made");
  assert.equal(await undo.isDisabled(), false);
  await undo.click();
  assert.equal((await graphOf(page)).nodes.some((node) => node.type === "frame"), false);
  assert.equal(await tools.getByRole("button", { name: "Redo", exact: true }).isDisabled(), false);
  assert.equal(await tools.locator(".group-tool").textContent(), "Group");
  assert.equal(await tools.locator(".pack-tool").textContent(), "Pack");
  const focusTools = page.locator(".focus-tools");
  assert.deepEqual(await focusTools.getByRole("button").evaluateAll((buttons) => buttons.map((button) => button.getAttribute("aria-label"))), [
    "Search canvas nodes",
    "Hide properties panel",
    "Full screen",
  ]);
  await page.evaluate(() => window.harness.setCompact(true));
  assert.deepEqual(await focusTools.getByRole("button").evaluateAll((buttons) => buttons.map((button) => button.getAttribute("aria-label"))), [
    "Search canvas nodes",
    "Full screen",
  ]);
  assert.equal(await tools.getByRole("button", { name: "Tap to multi-select", exact: true }).count(), 1);
  await page.evaluate(() => window.harness.setCompact(false));
  // The drawer buttons exist in every layout and show in the compact one.
  assert.equal(await tools.getByRole("button", { name: "Open node library", exact: true }).isVisible(), false);
  const narrow = await openCanvas(env, "compact=1", { viewport: { width: 900, height: 700 } });
  await narrow.page.getByRole("button", { name: "Open node library", exact: true }).click();
  await narrow.page.getByRole("button", { name: "Open properties", exact: true }).click();
  const calls = await narrow.page.evaluate(() => window.harness.calls.filter((call) => call.name === "onOpenPanel").map((call) => call.args[0]));
  assert.deepEqual(calls, ["library", "inspector"]);
  assert.equal(await narrow.page.locator(".group-tool span").isVisible(), false);
  await narrow.context.close();
});

test("the arrow-style menu lists the five styles, focuses the current one and sets the new-wire style", async () => {
  await loadGraph(page, { nodes: [io("a", 0, 0)] });
  const trigger = page.getByRole("button", { name: "New connection arrow style", exact: true });
  assert.equal(await trigger.getAttribute("title"), "New connection arrow style · Forward arrow");
  await trigger.click();
  const menu = page.getByRole("menu", { name: "New connection arrow style" });
  const items = menu.getByRole("menuitemradio");
  assert.deepEqual(await items.allTextContents(), ["No arrow", "Reverse arrow", "Forward arrow", "Double-headed", "Parallel two-way"]);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Forward arrow");
  assert.equal(await items.nth(2).getAttribute("aria-checked"), "true");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  assert.equal(await menu.count(), 0);
  assert.equal(await trigger.getAttribute("title"), "New connection arrow style · Parallel two-way");
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), "New connection arrow style");
  // Marker definitions: one plain head and one Dot head per port type; "none" icons define none.
  assert.equal(await page.locator("svg.wire-markers defs marker").count(), 12);
  await trigger.click();
  assert.equal(await page.locator(".wire-arrow-popup button").nth(0).locator("marker").count(), 0);
  await page.keyboard.press("Escape");
  assert.equal(await page.locator(".wire-arrow-popup").count(), 0);
});

test("titles and comments are edited in place; collapse buttons fold cards and frames", async () => {
  await loadGraph(page, {
    nodes: [
      io("a", 0, 0, { title: "Alpha" }),
      { id: "c", kind: "comment", x: 0, y: 200, note: "  \n " },
      { id: "f", frame: true, x: 400, y: 0, title: "Group" },
      io("m", 24, 46, { parent: "f" }),
    ],
  });
  await setViewport(page, { x: 100, y: 100, zoom: 1 });
  await page.locator('.react-flow__node[data-id="a"] .task-title').dblclick();
  const title = page.getByRole("textbox", { name: "Edit node name" });
  await title.fill("Renamed");
  await title.press("Enter");
  assert.equal((await nodeOf(page, "a")).data.title, "Renamed");

  const note = page.locator('.react-flow__node[data-id="c"] .comment-note');
  assert.equal(await note.textContent(), "Double-click to add a comment");
  await note.dblclick();
  const editor = page.getByRole("textbox", { name: "Edit comment" });
  await editor.fill("line one");
  await editor.press("Enter");
  await editor.type("line two");
  await editor.press("Control+Enter");
  assert.equal((await nodeOf(page, "c")).data.note, "line one\nline two");
  const steps = await page.evaluate(() => window.harness.undoSteps());
  // A text committed unchanged is not reported.
  await note.dblclick();
  await page.getByRole("textbox", { name: "Edit comment" }).press("Control+Enter");
  assert.equal(await page.evaluate(() => window.harness.undoSteps()), steps);

  await page.locator('.react-flow__node[data-id="f"] .frame-title').dblclick();
  const groupName = page.getByRole("textbox", { name: "Edit group name" });
  await groupName.fill("");
  await groupName.press("Enter");
  assert.equal((await nodeOf(page, "f")).data.title, "");
  assert.equal(await page.locator('.react-flow__node[data-id="f"] .frame-title').textContent(), "Untitled group");

  await page.locator('.react-flow__node[data-id="a"]').getByRole("button", { name: "Collapse node", exact: true }).click();
  assert.equal((await nodeOf(page, "a")).data.collapsed, true);
  assert.equal(Math.round((await box(page, '.react-flow__node[data-id="a"]')).height), 46);
  assert.equal(await page.locator('.react-flow__node[data-id="a"]').getByRole("button", { name: "Expand node", exact: true }).getAttribute("aria-expanded"), "false");
  await page.locator('.react-flow__node[data-id="f"]').getByRole("button", { name: "Collapse group", exact: true }).click();
  assert.equal((await nodeOf(page, "f")).data.collapsed, true);
  assert.equal(await page.locator('.react-flow__node[data-id="m"]').count(), 0);
});

test("a reordered port takes its wire along", async () => {
  await loadGraph(page, {
    nodes: [io("s", 0, 0), io("n", 400, 0, { inputs: ["a:int", "b:int", "c:int"] })],
    wires: [["w", "s", 0, "n", 0]],
  });
  await setViewport(page, { x: 100, y: 100, zoom: 1 });
  const end = () => page.locator(".react-flow__edge-path").evaluate((path) => path.getPointAtLength(path.getTotalLength()).y);
  assert.equal(await end(), 67);
  const label = centre(await box(page, '.react-flow__node[data-id="n"] .port-label'));
  await page.mouse.move(label.x, label.y);
  await page.mouse.down();
  await page.mouse.move(label.x, label.y + 60, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction(() => {
    const path = document.querySelector(".react-flow__edge-path");
    return path.getPointAtLength(path.getTotalLength()).y === 67 + 56;
  });
});
