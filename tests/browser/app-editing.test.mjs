// The editor in browser mode as a person uses it: every gesture is one undo
// step, looking around never makes a saved document unsaved, the draft
// follows each edit, the clipboard pastes where it should, and the status
// bar tells what is selected.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite } from "./lib.mjs";
import {
  APP_PAGE,
  canvasReady,
  dragBy,
  frames,
  node,
  nodePlace,
  nodeSize,
  openApp,
  settled,
  stateLabel,
  statusText,
  storedDraft,
  undoAll,
  undoButton,
} from "./app-lib.mjs";


const suite = browserSuite(APP_PAGE);

async function sampleProject(options) {
  const opened = await openApp(suite.browser, suite.url + "/", options);
  await canvasReady(opened.page);
  assert.equal(await stateLabel(opened.page), "Sample project");
  return opened;
}

const heading = (page, id) => node(page, id).locator(".task-heading");

test("a node drag, a group resize and a table-track drag each undo in one step", async () => {
  const { page, context, problems } = await sampleProject();

  // A drag over twelve positions.
  const start = await nodePlace(page, "output");
  await dragBy(page, heading(page, "output"), 90, 70, 12);
  assert.notDeepEqual(await nodePlace(page, "output"), start);
  assert.equal(await stateLabel(page), "Unsaved");
  assert.equal(await undoAll(page), 1);
  assert.deepEqual(await nodePlace(page, "output"), start);
  assert.equal(await stateLabel(page), "Sample project");

  // The group's resize handle, dragged over ten positions.
  const group = node(page, "group-transform");
  await group.locator(".frame-heading, header").first().click();
  const before = await nodeSize(page, "group-transform");
  await dragBy(page, group.locator(".frame-resize-handle"), 60, 50, 10);
  assert.ok((await nodeSize(page, "group-transform")).width > before.width);
  assert.equal(await stateLabel(page), "Unsaved");
  assert.equal(await undoAll(page), 1);
  assert.deepEqual(await nodeSize(page, "group-transform"), before);

  // A table added from the library, then one of its column tracks dragged.
  await page.locator(".library").getByRole("button", { name: "Node template: Table" }).dblclick();
  const table = page.locator(".react-flow__node.selected");
  await table.locator(".table-track-column").first().waitFor();
  await settled(page, table);
  const id = await table.getAttribute("data-id");
  const column = () => table.locator(".table-track-column").first().evaluate((track) => track.style.left);
  const left = await column();
  await dragBy(page, table.locator(".table-track-column").first(), 70, 0, 10);
  assert.notEqual(await column(), left);
  await undoButton(page).click();
  await frames(page);
  assert.equal(await column(), left);
  assert.equal(await node(page, id).count(), 1, "the table stays: adding it was a step of its own");
  assert.equal(await undoAll(page), 1);
  assert.equal(await node(page, id).count(), 0);
  assert.equal(await stateLabel(page), "Sample project");
  assert.deepEqual(problems, []);
  await context.close();
});

test("three letters typed into the project name are three steps; undoing them all makes the project saved again", async () => {
  const { page, context } = await sampleProject();
  const name = page.getByRole("textbox", { name: "Project name" });
  const original = await name.inputValue();
  await name.click();
  await name.press("End");
  await name.pressSequentially("xyz");
  assert.equal(await name.inputValue(), original + "xyz");
  assert.equal(await stateLabel(page), "Unsaved");
  await undoButton(page).click();
  assert.equal(await name.inputValue(), original + "xy");
  assert.equal(await stateLabel(page), "Unsaved");
  assert.equal(await undoAll(page), 2);
  assert.equal(await name.inputValue(), original);
  assert.equal(await stateLabel(page), "Sample project");
  // Redo returns the steps one by one.
  await page.locator(".canvas-toolbar").getByRole("button", { name: "Redo", exact: true }).click();
  assert.equal(await name.inputValue(), original + "x");
  await context.close();
});

test("selecting, panning and zooming never make a saved project unsaved", async () => {
  const { page, context } = await sampleProject();
  const pane = page.locator(".react-flow__pane");
  const box = await pane.boundingBox();
  await heading(page, "source").click();
  await heading(page, "merge").click({ modifiers: ["Control"] });
  // An empty spot of the canvas, below the sample's nodes.
  const empty = { x: box.x + box.width * 0.45, y: box.y + box.height * 0.85 };
  const viewport = () => page.locator(".react-flow__viewport").evaluate((element) => element.style.transform);
  const before = await viewport();
  await page.mouse.move(empty.x, empty.y);
  await page.mouse.down({ button: "middle" });
  for (let step = 1; step <= 8; step += 1) await page.mouse.move(empty.x + step * 15, empty.y - step * 6);
  await page.mouse.up({ button: "middle" });
  await page.mouse.wheel(0, -400);
  await frames(page);
  assert.notEqual(await viewport(), before);
  await page.mouse.click(empty.x, empty.y);
  // A marquee over empty space selects nothing and changes nothing.
  await page.mouse.move(empty.x, empty.y);
  await page.mouse.down();
  for (let step = 1; step <= 5; step += 1) await page.mouse.move(empty.x + step * 12, empty.y + step * 8);
  await page.mouse.up();
  await frames(page);
  assert.equal(await stateLabel(page), "Sample project");
  assert.equal(await undoButton(page).isEnabled(), false);
  await page.waitForFunction(() => localStorage.getItem("vellicor.workspace.v1") !== null);
  assert.equal((await storedDraft(page)).dirty, false);
  await context.close();
});

test("an edit is kept as an unsaved draft at once and comes back after a reload", async () => {
  const { page, context } = await sampleProject();
  await dragBy(page, heading(page, "output"), 40, 120, 6);
  const moved = await nodePlace(page, "output");
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("vellicor.workspace.v1") ?? "{}").dirty === true);
  const draft = await storedDraft(page);
  assert.deepEqual(Object.keys(draft), ["dirty", "contents"]);
  await page.reload();
  await canvasReady(page);
  assert.equal(await stateLabel(page), "Unsaved");
  assert.equal(await page.locator(".project-state").getAttribute("title"), "Unsaved changes");
  assert.deepEqual(await nodePlace(page, "output"), moved);
  await context.close();
});

test("copies paste 28 units apart on their canvas; a cut moves its nodes once and Escape drops it", async () => {
  const { page, context } = await sampleProject();
  const ids = async () => page.$$eval(".react-flow__node", (nodes) => nodes.map((item) => item.dataset.id));
  const original = await nodePlace(page, "output");
  await heading(page, "output").click();
  await page.keyboard.press("Control+c");
  assert.equal(await page.locator(".toast").innerText(), "Selected nodes copied");
  await page.keyboard.press("Control+v");
  await page.keyboard.press("Control+v");
  const added = (await ids()).filter((id) => !["source", "parameters", "filter", "merge", "output", "group-transform"].includes(id));
  assert.equal(added.length, 2);
  const places = await Promise.all(added.map((id) => nodePlace(page, id)));
  assert.deepEqual(places, [
    { x: original.x + 28, y: original.y + 28 },
    { x: original.x + 56, y: original.y + 56 },
  ]);
  assert.equal(await page.locator(".toast").innerText(), "Nodes pasted");
  assert.match(await statusText(page), /7 nodes · 5 connections/);
  assert.equal(await undoAll(page), 2);

  // Cut: the node is marked until the paste moves it (same id, 28 further); Escape drops a pending cut.
  await heading(page, "output").click();
  await page.keyboard.press("Control+x");
  assert.equal(await page.locator(".toast").innerText(), "Cut marked. Paste to move the selection.");
  await page.keyboard.press("Control+v");
  assert.deepEqual(await nodePlace(page, "output"), { x: original.x + 28, y: original.y + 28 });
  assert.equal((await ids()).length, 6);
  await heading(page, "source").click();
  await page.keyboard.press("Control+x");
  await page.keyboard.press("Escape");
  assert.equal(await page.locator(".toast").count(), 0);
  await page.keyboard.press("Control+v");
  assert.equal((await ids()).length, 6, "nothing is pasted after Escape dropped the cut");
  await context.close();
});

test("the status bar counts task nodes and wires and names what is selected", async () => {
  const { page, context } = await sampleProject();
  assert.match(await statusText(page), /5 nodes · 5 connections/);
  await heading(page, "source").click();
  await heading(page, "output").click({ modifiers: ["Control"] });
  await page.locator('.react-flow__edge[data-id="merge-output"] .react-flow__edge-interaction').click({ modifiers: ["Control"], force: true });
  await frames(page);
  assert.equal(await page.locator(".selection-status-summary").innerText(), "Selected 3 items (2 nodes)");
  const names = await page.locator(".selection-status-names").innerText();
  assert.ok(names.startsWith("Data Source, Output, "), names);
  assert.equal(await page.locator(".selection-status-more").count(), 0);
  await node(page, "group-transform").locator(".frame-heading, header").first().click();
  assert.equal(await page.locator(".selection-status-summary").innerText(), "Selected 1 groups");
  await context.close();
});

test("Ctrl+A and a drag mark no page text; text fields keep their select-all and a notice stays copyable", async () => {
  const { page, context, problems } = await sampleProject();
  const selectedText = () => page.evaluate(() => window.getSelection().toString());
  const pane = await page.locator(".react-flow__pane").boundingBox();
  await page.mouse.click(pane.x + pane.width * 0.45, pane.y + pane.height * 0.85);
  await page.keyboard.press("Control+a");
  assert.equal(await selectedText(), "", "Ctrl+A on the empty canvas");

  // Drags from the end of a text across the page: the status bar's counts up into the library, the label into the brand.
  for (const [from, to] of [
    [".status-bar .graph-status", ".library"],
    [".project-state-text", ".brand"],
  ]) {
    const start = await page.locator(from).boundingBox();
    const end = await page.locator(to).boundingBox();
    await page.mouse.move(start.x + start.width - 2, start.y + start.height / 2);
    await page.mouse.down();
    await page.mouse.move(end.x + 5, end.y + 5, { steps: 8 });
    await page.mouse.up();
    assert.equal(await selectedText(), "", `a drag from ${from} to ${to}`);
  }

  await heading(page, "source").click();
  await page.keyboard.press("Control+c");
  await page.locator(".toast").waitFor();
  await page.keyboard.press("Control+a");
  assert.equal(await selectedText(), "", "Ctrl+A on a selected node while a notice shows");

  // The notice's text can still be marked and copied.
  await page.locator(".toast-message").click({ clickCount: 3 });
  assert.equal((await selectedText()).trim(), "Selected nodes copied");

  const name = page.getByRole("textbox", { name: "Project name" });
  await name.click();
  await page.keyboard.press("Control+a");
  const field = await name.evaluate((input) => ({ start: input.selectionStart, end: input.selectionEnd, length: input.value.length }));
  assert.deepEqual(field, { start: 0, end: field.length, length: field.length });
  assert.ok(field.length > 0);
  assert.deepEqual(problems, []);
  await context.close();
});
