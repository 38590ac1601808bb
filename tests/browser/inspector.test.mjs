// The inspector panel in Chromium: what it shows for each selection, the node
// inspector's fields and port editors, table counts, the clipboard row and
// the width handle, by keyboard and by pointer. The page answers the
// panel's reports with the document model's operations.
import assert from "node:assert/strict";
import { test } from "node:test";

import { calls, project, select, inspectorSuite, storedNode, toasts, undoSteps } from "./inspector-lib.mjs";

const pages = inspectorSuite();

const panel = (page) => page.locator("aside.inspector");

test("empty state, clipboard row and the summary of several selected objects", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  assert.equal(await aside.getAttribute("aria-label"), "Properties panel");
  assert.equal(await aside.locator(".empty-inspector strong").textContent(), "Nothing selected");
  assert.equal(await aside.locator(".inspector-clipboard").count(), 0);

  await select(page, ["alpha"]);
  const clipboard = aside.getByRole("group", { name: "Node clipboard" });
  assert.equal(await clipboard.getByRole("button", { name: "Copy selected nodes" }).getAttribute("title"), "Copy selected nodes (Ctrl+C)");
  assert.equal(await clipboard.getByRole("button", { name: "Paste nodes" }).isDisabled(), true);
  await clipboard.getByRole("button", { name: "Cut selected nodes" }).click();
  await clipboard.getByRole("button", { name: "Copy selected nodes" }).click();
  assert.deepEqual(await calls(page, "copy"), [["copy", true], ["copy", false]]);

  // Only something to paste: Copy and Cut disabled.
  await select(page);
  assert.equal(await clipboard.getByRole("button", { name: "Copy selected nodes" }).isDisabled(), true);
  assert.equal(await clipboard.getByRole("button", { name: "Cut selected nodes" }).isDisabled(), true);
  await clipboard.getByRole("button", { name: "Paste nodes" }).click();
  assert.equal((await calls(page, "paste")).length, 1);

  // A node and a wire: count 2, the drag hint, no arrow picker.
  await select(page, ["alpha"], ["w-types"]);
  assert.equal(await aside.locator(".multi-inspector .selection-heading strong").textContent(), "Selected 2 items");
  assert.equal(await aside.locator(".multi-inspector p").textContent(), "Drag to move the selected nodes.");
  assert.equal(await aside.locator(".wire-arrow-picker").count(), 0);
  assert.equal(await aside.getByRole("button", { name: "Group selected nodes" }).isDisabled(), false);
  await select(page, ["alpha", "cluster"]);
  await aside.getByRole("button", { name: "Group selected objects" }).click();
  assert.equal((await calls(page, "createFrame")).length, 1);

  // Three wires of styles forward, forward, both: no pressed option; "No arrow" sets all three.
  await select(page, [], ["w-types", "w-forward", "w-both"]);
  assert.equal(await aside.locator(".multi-inspector p").textContent(), "Press Delete to remove selected connections.");
  assert.equal(await aside.locator('.wire-arrow-options [aria-pressed="true"]').count(), 0);
  assert.equal(await aside.getByRole("button", { name: "Group selected nodes" }).isDisabled(), true);
  await aside.getByRole("button", { name: "No arrow" }).click();
  const arrows = new Map((await project(page)).edges.map((edge) => [edge.id, edge.arrow]));
  assert.deepEqual(["w-types", "w-forward", "w-both"].map((id) => arrows.get(id)), ["none", "none", "none"]);
  assert.equal(await aside.getByRole("button", { name: "No arrow" }).getAttribute("aria-pressed"), "true");
  await aside.getByRole("button", { name: "Delete selection" }).click();
  assert.deepEqual((await project(page)).edges.map((edge) => edge.id).sort(), ["w-into-packed", "w-out-of-packed"]);

  await aside.getByRole("button", { name: "Close properties" }).click();
  assert.equal((await calls(page, "close")).length, 1);
  assert.deepEqual(problems, []);
  await context.close();
});

test("node inspector: title, switches, ports added, renamed, retyped and deleted as typed", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  await select(page, ["alpha"]);
  assert.equal(await aside.locator(".inspected-node div > span").textContent(), "Nodes");

  const title = aside.getByLabel("Node name");
  await title.click();
  await page.keyboard.press("End");
  await page.keyboard.type("!?");
  assert.equal((await storedNode(page, "alpha")).data.title, "Alpha!?");
  assert.equal((await calls(page, "taskUpdate")).length, 2, "one report per keystroke");
  await title.fill("");
  assert.equal(await title.getAttribute("placeholder"), "Untitled node");
  assert.equal(await aside.locator(".inspected-node strong").textContent(), "Untitled node");

  await aside.getByLabel("Hide port names on the node").check();
  assert.equal((await storedNode(page, "alpha")).data.hidePortNames, true);
  await aside.locator('label.inspector-check[title^="Combine input"]').click();
  assert.equal((await storedNode(page, "alpha")).data.inEqualsOut, true);
  await aside.getByText("in=out", { exact: true }).click();
  assert.equal((await storedNode(page, "alpha")).data.inEqualsOut, false);

  const inputs = aside.getByRole("region", { name: "Input ports" });
  await inputs.getByRole("button", { name: "Add Input ports" }).click();
  const added = (await storedNode(page, "alpha")).data.inputs;
  assert.deepEqual(added.map((port) => [port.name, port.type]), [["a", "int"], ["b", "float"], ["Input 3", "int"]]);
  assert.equal(await inputs.locator(".section-heading .count").textContent(), "3");

  await inputs.getByLabel("Input ports type 2").selectOption("dictionary");
  assert.equal((await storedNode(page, "alpha")).data.inputs[1].type, "dictionary");

  const third = inputs.getByLabel("Input ports name 3");
  assert.equal(await third.getAttribute("placeholder"), "Input ports Name");
  await third.fill("");
  assert.equal((await storedNode(page, "alpha")).data.inputs[2].name, "");
  await inputs.getByRole("button", { name: "Delete port: Input ports 3" }).click();
  await inputs.getByRole("button", { name: "Delete port: a" }).click();
  assert.deepEqual((await storedNode(page, "alpha")).data.inputs.map((port) => port.name), ["b"]);

  const outputs = aside.getByRole("region", { name: "Output ports" });
  await outputs.getByRole("button", { name: "Delete port: result" }).click();
  assert.equal(await outputs.locator("p.muted").textContent(), "None Output ports");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a duplicate port name is held invalid: Escape drops it silently, Enter and blur are refused with the notice", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  await select(page, ["alpha"]);
  const field = aside.getByLabel("Input ports name 2");
  const reportedNames = async () => (await calls(page, "portChange")).map((call) => call[4]?.name);

  await field.click();
  await page.keyboard.press("Control+A");
  await page.keyboard.type("a");
  assert.equal(await field.getAttribute("aria-invalid"), "true");
  assert.equal(await field.inputValue(), "a");
  assert.deepEqual(await reportedNames(), [], "the duplicate is not reported");
  await page.keyboard.press("Escape");
  assert.equal(await field.getAttribute("aria-invalid"), "false");
  assert.equal(await field.inputValue(), "b");
  assert.deepEqual(await toasts(page), []);

  await page.keyboard.type("x");
  assert.equal((await storedNode(page, "alpha")).data.inputs[1].name, "bx");
  await page.keyboard.press("Control+A");
  await page.keyboard.type("a");
  await page.keyboard.press("Enter");
  assert.deepEqual(await toasts(page), ["输入端口名称不能重复。"]);
  assert.equal(await page.locator(".toast").textContent(), "Input port names must be unique.");
  assert.equal(await field.inputValue(), "bx");
  assert.equal(await field.getAttribute("aria-invalid"), "false");
  assert.notEqual(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Input ports name 2");

  // Leaving by pointer does the same; a new selection drops a held name unreported.
  await field.click();
  await page.keyboard.press("Control+A");
  await page.keyboard.type("a");
  await aside.getByLabel("Node name").click();
  assert.equal((await toasts(page)).length, 2);
  await field.click();
  await page.keyboard.press("Control+A");
  await page.keyboard.type("a");
  await select(page, ["grid"]);
  await select(page, ["alpha"]);
  assert.equal(await aside.getByLabel("Input ports name 2").inputValue(), "bx");
  assert.equal((await toasts(page)).length, 2);
  assert.deepEqual((await storedNode(page, "alpha")).data.inputs.map((port) => port.name), ["a", "bx"]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("table counts: invalid text is not reported and blur restores; 12 reports 1 then 12; the title switch", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  await select(page, ["grid"]);
  assert.equal(await aside.locator(".inspected-node div > span").textContent(), "Table node");
  const settings = aside.getByRole("group", { name: "Table settings" });
  const rows = settings.getByLabel("Rows");
  const tableOf = async () => (await storedNode(page, "grid")).data.table;

  for (const text of ["0", "-3", "2.5", "10001"]) {
    await rows.fill(text);
    assert.equal((await tableOf()).rows, 3, text);
  }
  assert.equal(await rows.inputValue(), "10001");
  await rows.blur();
  assert.equal(await rows.inputValue(), "3");

  await rows.click();
  await page.keyboard.press("Control+A");
  await page.keyboard.type("12");
  const reported = (await calls(page, "taskUpdate")).length;
  assert.equal(reported, 2, "1, then 12");
  assert.equal((await tableOf()).rows, 12);
  await page.keyboard.press("Enter");
  assert.notEqual(await page.evaluate(() => document.activeElement?.getAttribute("type")), "number");

  // An undo from outside shows in the field; the cells and sizes stay.
  await page.evaluate(() => window.inspectorPage.undo());
  await page.waitForFunction(() => document.querySelector('.table-count-settings input')?.value === "1");
  await settings.getByLabel("Columns").fill("5");
  const table = await tableOf();
  assert.deepEqual([table.rows, table.columns, table.cells, table.rowHeights], [1, 5, [], []]);
  assert.deepEqual((await storedNode(page, "grid")).data.tableSize, { width: 344, height: 212 });

  await settings.getByLabel("Show title").uncheck();
  assert.equal((await tableOf()).showTitle, false);
  assert.deepEqual(problems, []);
  await context.close();
});

test("comment, image, packed and interface nodes show only what they allow", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);

  await select(page, ["note"]);
  assert.equal(await aside.locator(".inspected-node div > span").textContent(), "Comment node");
  const note = aside.getByLabel("Comment");
  assert.equal(await note.getAttribute("rows"), "5");
  await note.fill("Line one\nLine two");
  assert.equal((await storedNode(page, "note")).data.note, "Line one\nLine two");
  assert.equal(await aside.locator(".port-editor-list").count(), 0);
  assert.equal(await aside.getByText("in=out").count(), 0);

  await select(page, ["picture"]);
  assert.equal(await aside.locator(".inspected-node div > span").textContent(), "Image node");
  assert.equal(await aside.getByRole("region", { name: "Output ports" }).count(), 1);

  await select(page, ["packed"]);
  assert.equal(await aside.locator(".inspected-node div > span").textContent(), "Packed node");
  assert.equal(await aside.locator(".port-editor.port-readonly").count(), 2);
  assert.equal(await aside.locator(".port-editor input, .port-editor select").count(), 0);
  assert.equal(await aside.locator(".section-heading .icon-button").count(), 0);
  assert.equal(await aside.getByText("in=out").count(), 0);
  await aside.getByRole("button", { name: "Open nested canvas" }).click();
  assert.deepEqual(await calls(page, "openSubgraph"), [["openSubgraph", "packed"]]);

  // Inside the packed node: the Output interface node.
  const inner = (await storedNode(page, "packed")).data.subgraph.nodes;
  const outlet = inner.find((node) => node.data.boundary === "output");
  const inlet = inner.find((node) => node.data.boundary === "input");
  await select(page, [outlet.id]);
  assert.equal(await aside.locator(".inspected-node div > span").textContent(), "Defines external outputs");
  assert.equal(await aside.getByRole("region", { name: "Input ports" }).count(), 1);
  assert.equal(await aside.getByRole("region", { name: "Output ports" }).count(), 0);
  assert.equal(await aside.getByText("in=out").count(), 0);
  assert.equal(await aside.locator(".inspector-actions").count(), 0);
  await select(page, [inlet.id]);
  assert.equal(await aside.locator(".inspected-node div > span").textContent(), "Defines external inputs");
  assert.equal(await aside.getByRole("region", { name: "Input ports" }).count(), 0);

  // Back on an ordinary node: save as preset and delete.
  await page.evaluate(() => window.inspectorPage.enter([]));
  await select(page, ["source"]);
  await aside.getByRole("button", { name: "Save as preset" }).click();
  assert.deepEqual(await calls(page, "saveTemplate"), [["saveTemplate", "source"]]);
  await aside.getByRole("button", { name: "Delete node" }).click();
  assert.equal(await storedNode(page, "source"), undefined);
  assert.deepEqual(problems, []);
  await context.close();
});

test("width handle: keys step 16 px within 240 px and half the workspace, a pointer drag widens to the left", async () => {
  const { page, context, problems } = await pages.open({ viewport: { width: 1280, height: 800 } });
  const handle = page.getByRole("separator", { name: "Resize properties panel" });
  const width = () => panel(page).evaluate((element) => element.getBoundingClientRect().width);
  assert.equal(await width(), 290);
  assert.equal(await handle.getAttribute("aria-valuemin"), "240");
  assert.equal(await handle.getAttribute("aria-valuemax"), "640");
  assert.equal(await handle.getAttribute("aria-valuenow"), "290");
  assert.equal(await handle.getAttribute("aria-controls"), await panel(page).getAttribute("id"));

  await handle.focus();
  await page.keyboard.press("ArrowLeft");
  assert.equal(await width(), 306);
  await page.waitForFunction(() => document.querySelector(".inspector-resize")?.getAttribute("aria-valuenow") === "306");
  for (let step = 0; step < 6; step += 1) await page.keyboard.press("ArrowRight");
  assert.equal(await width(), 240);
  assert.equal(
    await page.locator(".workspace").evaluate((element) => element.style.getPropertyValue("--preferred-inspector-width")),
    "240px",
  );

  const box = await handle.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + 100;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x - 60, y, { steps: 4 });
  await page.mouse.up();
  assert.equal(await width(), 300);
  await page.mouse.move(x - 60, y);
  await page.mouse.down();
  await page.mouse.move(x - 1000, y, { steps: 3 });
  await page.mouse.up();
  assert.equal(await width(), 640);
  // Other keys pass; a moved pointer after release changes nothing.
  await page.mouse.move(x + 300, y);
  assert.equal(await width(), 640);

  // The compact drawer has no handle.
  const drawer = await pages.open({ drawer: true });
  assert.equal(await drawer.page.locator(".inspector-resize").count(), 0);
  assert.equal(await drawer.page.locator("aside.inspector").getAttribute("class"), "sidebar inspector drawer-open");
  assert.deepEqual(drawer.problems, []);
  await drawer.context.close();
  assert.deepEqual(problems, []);
  await context.close();
});

test("every report is one undo step; an edit that changes nothing records none", async () => {
  const { page, context, problems } = await pages.open();
  const aside = panel(page);
  await select(page, ["alpha"]);
  assert.equal(await undoSteps(page), 0);
  await aside.getByLabel("Node name").click();
  await page.keyboard.press("End");
  await page.keyboard.type("ab");
  assert.equal(await undoSteps(page), 2);
  // The colour already chosen (the stored "#6EDEC4" becomes "#6edec4" once), and the arrow style already set.
  await aside.getByRole("button", { name: "Mint" }).click();
  assert.equal(await undoSteps(page), 3);
  await aside.getByRole("button", { name: "Mint" }).click();
  assert.equal(await undoSteps(page), 3);
  await select(page, [], ["w-types"]);
  await aside.getByRole("button", { name: "Forward arrow" }).click();
  assert.equal((await calls(page, "wireArrow")).length, 1);
  assert.equal(await undoSteps(page), 3);
  assert.deepEqual(problems, []);
  await context.close();
});
