// Editing on the canvas by keyboard and pointer: click connections, port
// reordering and names, the table grid, resizing frames, edits that change
// nothing, arrow keys that must not move nodes, and a dragged node that
// stays under the pointer.
import assert from "node:assert/strict";
import { before, test } from "node:test";
import { box, centre, graphOf, io, loadGraph, nodeOf, openCanvas, setViewport, canvasSuite } from "./canvas-lib.mjs";

const env = canvasSuite();
let page;

before(async () => {
  ({ page } = await openCanvas(env));
});

const undoSteps = () => page.evaluate(() => window.harness.undoSteps());
const socket = (node, side, index = 0) => `.react-flow__node[data-id="${node}"] .port-column.${side} .port-row >> nth=${index} >> .node-socket`;

test("Enter on an output socket, then on another node's input, connects them with the new-wire arrow", async () => {
  await loadGraph(page, { nodes: [io("a", 0, 0), io("b", 400, 0)] });
  await setViewport(page, { x: 100, y: 200, zoom: 1 });
  await page.evaluate(() => window.harness.setWireArrow("both"));
  await page.locator(socket("a", "outputs")).focus();
  await page.keyboard.press("Enter");
  const hint = page.getByRole("status");
  assert.equal((await hint.textContent()).trim(), "Select an input port");
  await page.locator(socket("b", "inputs")).focus();
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.harness.graph().edges.length === 1);
  const [wire] = (await graphOf(page)).edges;
  assert.deepEqual([wire.source, wire.target, wire.arrow], ["a", "b", "both"]);
  assert.equal(await page.locator(".connect-hint").count(), 0);

  // Escape cancels a pending connection; the next Enter on an input starts a new one.
  await page.locator(socket("b", "outputs")).focus();
  await page.keyboard.press("Enter");
  assert.equal(await page.locator(".connect-hint").count(), 1);
  await page.keyboard.press("Escape");
  assert.equal(await page.locator(".connect-hint").count(), 0);
  await page.locator(socket("a", "inputs")).focus();
  await page.keyboard.press("Enter");
  assert.equal((await page.getByRole("status").textContent()).trim(), "Select an output port");
  await page.getByRole("button", { name: "Cancel connection" }).click();
  assert.equal(await page.locator(".connect-hint").count(), 0);
  assert.equal((await graphOf(page)).edges.length, 1);
});

test("every task card holds the same callbacks, and each acts on the node whose card it is called on", async () => {
  await loadGraph(page, { nodes: [io("a", 0, 0), io("b", 400, 0)] });
  await setViewport(page, { x: 100, y: 200, zoom: 1 });
  const shared = await page.evaluate(() => {
    const instance = window.harness.instance();
    const [a, b] = [instance.getNode("a").data, instance.getNode("b").data];
    return ["toggleCollapsed", "reorderPort", "renamePort", "rename", "updateNote", "updateTable"].filter((name) => a[name] !== b[name]);
  });
  assert.deepEqual(shared, [], "callbacks that differ between the cards");
  const before = await nodeOf(page, "a");
  await page.evaluate(() => window.harness.instance().getNode("b").data.rename("Renamed"));
  await page.waitForFunction(() => window.harness.graph().nodes.find((node) => node.id === "b").data.title === "Renamed");
  assert.equal((await nodeOf(page, "a")).data.title, before.data.title);
  // Through the card itself: b's collapse button folds b alone.
  await page.locator('.react-flow__node[data-id="b"]').getByRole("button", { name: "Collapse node" }).click();
  await page.waitForFunction(() => window.harness.graph().nodes.find((node) => node.id === "b").data.collapsed === true);
  assert.equal((await nodeOf(page, "a")).data.collapsed, false);
});

test("dragging a port name reorders the ports, and small or keyboard moves outside the list change nothing", async () => {
  const spec = { nodes: [io("n", 0, 0, { inputs: ["a:int", "b:int", "c:int"] })] };
  const order = async () => (await nodeOf(page, "n")).data.inputs.map((port) => port.name).join("");
  const label = (index) => page.locator('.react-flow__node[data-id="n"] .port-column.inputs .port-label').nth(index);
  for (const zoom of [1, 2]) {
    await loadGraph(page, spec);
    await setViewport(page, { x: 100, y: 200, zoom });
    const start = centre(await label(0).boundingBox());
    const row = 28 * zoom;
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x, start.y + row * 1.5, { steps: 6 });
    const marks = await page.evaluate(() =>
      [...document.querySelectorAll('.react-flow__node[data-id="n"] .port-column.inputs .port-row')].map((row) => row.className),
    );
    await page.mouse.up();
    assert.deepEqual(marks, ["port-row reorder-source", "port-row", "port-row reorder-after"], `zoom ${zoom}`);
    assert.equal(await order(), "bca", `zoom ${zoom}`);
  }
  for (const distance of [3, 4]) {
    await loadGraph(page, spec);
    await setViewport(page, { x: 100, y: 200, zoom: 1 });
    const start = centre(await label(0).boundingBox());
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x, start.y + distance, { steps: 2 });
    await page.mouse.up();
    assert.equal(await order(), "abc", `${distance} pixels`);
  }
  await label(0).focus();
  await page.keyboard.press("Alt+ArrowUp");
  assert.equal(await order(), "abc");
  assert.equal(await undoSteps(), 0);
  await page.keyboard.press("Alt+ArrowDown");
  assert.equal(await order(), "bac");
  assert.equal(
    await label(0).getAttribute("aria-label"),
    "Adjust Input ports order: b",
  );
  assert.equal(await label(0).getAttribute("title"), "b · int · Double-click to rename · Drag to reorder");
});

test("a port name edited in place is stored; a name the side already has is refused with a notice", async () => {
  await loadGraph(page, { nodes: [io("n", 0, 0, { inputs: ["a:int", "b:int"] })] });
  await setViewport(page, { x: 100, y: 200, zoom: 1 });
  const label = page.locator('.react-flow__node[data-id="n"] .port-label').first();
  await label.dblclick();
  const editor = page.getByRole("textbox", { name: "Edit port name" });
  await editor.fill("b");
  await editor.press("Enter");
  await page.getByRole("alert").waitFor();
  assert.equal((await page.getByRole("alert").textContent()).trim(), "Input port names must be unique.");
  assert.equal((await nodeOf(page, "n")).data.inputs[0].name, "a");
  await label.dblclick();
  await page.getByRole("textbox", { name: "Edit port name" }).fill("rows");
  await page.keyboard.press("Enter");
  assert.equal((await nodeOf(page, "n")).data.inputs[0].name, "rows");
  assert.equal(await page.locator('.react-flow__node[data-id="n"] .inline-port').count(), 0);
});

test("the table grid renders only what is visible, edits cells and resizes tracks", async () => {
  await loadGraph(page, {
    nodes: [{ id: "t", kind: "table", x: 0, y: 0, w: 420, h: 300, inputs: ["in:list"], table: { rows: 10000, columns: 10000 } }],
  });
  await setViewport(page, { x: 100, y: 100, zoom: 1 });
  const grid = page.locator('.react-flow__node[data-id="t"] .table-grid');
  const rendered = () =>
    grid.evaluate((element) => ({
      rows: [...element.querySelectorAll('[role="row"]')].map((row) => Number(row.getAttribute("aria-rowindex"))),
      columns: [...element.querySelector('[role="row"]').querySelectorAll('[role="cell"]')].map((cell) => Number(cell.getAttribute("aria-colindex"))),
    }));
  const view = await grid.evaluate((element) => ({ width: element.clientWidth, height: element.clientHeight }));
  const first = await rendered();
  assert.equal(first.rows[0], 1);
  assert.equal(first.rows.length, Math.floor(view.height / 32) + 1 + 2 + (view.height % 32 === 0 ? 0 : 0));
  assert.ok(first.columns.length <= Math.ceil(view.width / 104) + 3, JSON.stringify(first.columns));

  await grid.evaluate((element) => {
    element.scrollTop = 1000;
  });
  await page.waitForFunction(() => document.querySelector('.table-grid [role="row"]')?.getAttribute("aria-rowindex") === "30");

  // Edit cell (5000, 5000) after scrolling there.
  await grid.evaluate((element) => {
    element.scrollTop = 4999 * 32;
    element.scrollLeft = 4999 * 104;
  });
  const cell = grid.locator('[role="cell"][aria-label="Row 5000, column 5000"]');
  await cell.waitFor();
  await cell.dblclick();
  const editor = page.getByRole("textbox", { name: "Edit Row 5000, column 5000" });
  await editor.fill("far away");
  await editor.press("Enter");
  const table = async () => (await nodeOf(page, "t")).data.table;
  assert.equal((await table()).cells[4999][4999], "far away");
  assert.equal((await table()).cells.length, 5000);

  // Column edges: tabbable only while the node is selected.
  await loadGraph(page, { nodes: [{ id: "t", kind: "table", x: 0, y: 0, w: 420, h: 300, table: { rows: 3, columns: 3 } }] });
  await setViewport(page, { x: 100, y: 100, zoom: 0.5 });
  const edge = page.getByRole("separator", { name: "Resize column 1" });
  assert.equal(await edge.getAttribute("tabindex"), "-1");
  const start = centre(await edge.boundingBox());
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 50, start.y, { steps: 5 });
  await page.mouse.up();
  assert.deepEqual((await table()).columnWidths, [204]);
  assert.equal(await undoSteps(), 1);
  const moved = centre(await edge.boundingBox());
  await page.mouse.move(moved.x, moved.y);
  await page.mouse.down();
  await page.mouse.move(moved.x - 400, moved.y, { steps: 5 });
  await page.mouse.up();
  assert.deepEqual((await table()).columnWidths, [72]);
  assert.equal(await undoSteps(), 2);

  await page.locator('.react-flow__node[data-id="t"] .task-title').click();
  assert.equal(await edge.getAttribute("tabindex"), "0");
  const second = page.getByRole("separator", { name: "Resize column 2" });
  await second.focus();
  await page.keyboard.press("Shift+ArrowLeft");
  assert.deepEqual((await table()).columnWidths, [72, 96]);
  // At its minimum a column does not shrink, and nothing is recorded.
  const steps = await undoSteps();
  await edge.focus();
  await page.keyboard.press("ArrowLeft");
  assert.deepEqual((await table()).columnWidths, [72, 96]);
  assert.equal(await undoSteps(), steps);
});

test("where scrollbars take no room, a table and a note scroll while pointed at or focused, and keep their place when left", async () => {
  await loadGraph(page, {
    nodes: [
      { id: "t", kind: "table", x: 0, y: 0, w: 420, h: 300, inputs: ["in:list"], table: { rows: 100, columns: 100 } },
      { id: "c", kind: "comment", x: 500, y: 0, w: 250, h: 150, note: Array.from({ length: 40 }, (_, line) => `line ${line + 1}`).join("\n") },
    ],
  });
  await setViewport(page, { x: 100, y: 100, zoom: 1 });
  // This browser's scrollbars take no room, as the desktop web view's do.
  assert.equal(await page.evaluate(() => { const probe = document.querySelector(".table-grid"); return probe.offsetWidth - probe.clientWidth; }), 0);
  const overflow = (part) => part.evaluate((element) => getComputedStyle(element).overflow);
  const away = async () => {
    const pane = await box(page, ".react-flow");
    await page.mouse.move(pane.x + pane.width - 40, pane.y + pane.height / 2);
  };
  for (const [name, selector] of [
    ["table", '.react-flow__node[data-id="t"] .table-grid'],
    ["note", '.react-flow__node[data-id="c"] .comment-note'],
  ]) {
    const part = page.locator(selector);
    await away();
    assert.equal(await overflow(part), "hidden", `${name}, not pointed at`);
    await page.mouse.move(...Object.values(centre(await box(page, selector))));
    assert.equal(await overflow(part), "auto", `${name}, pointed at`);
    await page.mouse.wheel(0, 200);
    await page.waitForFunction((wanted) => document.querySelector(wanted).scrollTop > 0, selector);
    const scrolled = await part.evaluate((element) => element.scrollTop);
    await away();
    assert.equal(await overflow(part), "hidden", `${name}, left`);
    assert.equal(await part.evaluate((element) => element.scrollTop), scrolled, `${name} keeps its place`);
  }
  await page.locator('.react-flow__node[data-id="t"] .table-grid').focus();
  assert.equal(await overflow(page.locator('.react-flow__node[data-id="t"] .table-grid')), "auto", "table, focused");
});

test("a frame cannot be resized below its members or its minimum, and a resize is one undo step", async () => {
  await loadGraph(page, {
    fit: false,
    nodes: [
      { id: "f", frame: true, x: 0, y: 0, w: 400, h: 300, selected: true },
      { id: "c", kind: "comment", x: 10, y: 40, w: 224, h: 100, parent: "f" },
      { id: "e", frame: true, x: 600, y: 0, w: 300, h: 200 },
    ],
  });
  await setViewport(page, { x: 100, y: 100, zoom: 1 });
  const handle = page.locator('.react-flow__node[data-id="f"] .frame-resize-handle');
  const start = centre(await handle.boundingBox());
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x - 300, start.y - 300, { steps: 8 });
  await page.mouse.up();
  // The handle stops at 258 x 164; the refit that follows a resize then moves the
  // frame out over the member, which sits closer to its edges than the padding.
  const frame = await nodeOf(page, "f");
  assert.deepEqual(
    [frame.position.x + frame.width, frame.position.y + frame.height, frame.data.manualSize],
    [258, 164, true],
  );
  assert.equal(await undoSteps(), 1);

  await page.locator('.react-flow__node[data-id="e"] .frame-title').click();
  const other = centre(await page.locator('.react-flow__node[data-id="e"] .frame-resize-handle').boundingBox());
  await page.mouse.move(other.x, other.y);
  await page.mouse.down();
  await page.mouse.move(other.x - 500, other.y - 500, { steps: 8 });
  await page.mouse.up();
  const empty = await nodeOf(page, "e");
  assert.deepEqual([empty.width, empty.height], [200, 76]);
  assert.equal(await undoSteps(), 2);
});

test("a frame shows no resize handle while it shows a drop preview", async () => {
  await loadGraph(page, {
    nodes: [{ id: "f", frame: true, x: 0, y: 0, selected: true }, io("m", 24, 46, { parent: "f" })],
  });
  await setViewport(page, { x: 100, y: 100, zoom: 1 });
  assert.equal(await page.locator(".frame-resize-handle").count(), 1);
  const title = centre(await box(page, '.react-flow__node[data-id="m"] .task-title'));
  await page.mouse.move(title.x, title.y);
  await page.mouse.down();
  await page.mouse.move(title.x + 80, title.y + 60, { steps: 6 });
  const during = await page.locator(".frame-resize-handle").count();
  const preview = (await nodeOf(page, "f")).preview;
  await page.mouse.up();
  assert.equal(during, 0);
  assert.ok(preview, "a preview while dragging");
  assert.equal((await nodeOf(page, "f")).preview, undefined);
  await page.locator('.react-flow__node[data-id="f"] .frame-title').click();
  assert.equal(await page.locator(".frame-resize-handle").count(), 1);
});

test("arrow keys with a modifier do not move a focused selected node", async () => {
  await loadGraph(page, { nodes: [io("n", 0, 0, { selected: true })] });
  await setViewport(page, { x: 100, y: 100, zoom: 1 });
  await page.locator('.react-flow__node[data-id="n"]').focus();
  for (const key of ["Control+ArrowRight", "Alt+ArrowDown", "Meta+ArrowLeft"]) await page.keyboard.press(key);
  assert.deepEqual((await nodeOf(page, "n")).position, { x: 0, y: 0 });
  // Without a modifier the key reaches React Flow's own handling (the shell takes it first in the editor).
  await page.keyboard.press("ArrowRight");
  assert.notDeepEqual((await nodeOf(page, "n")).position, { x: 0, y: 0 });
});

test("a dragged node follows the pointer from the press, however far its first move goes", async () => {
  for (const [moves, zoom] of [
    [[[600, 300]], 1],
    [[[240, 0], [300, 150]], 1],
    [[[5, 0], [160, 90]], 1],
    [[[400, 200]], 0.5],
  ]) {
    await loadGraph(page, { nodes: [io("a", 0, 0), io("far", 3000, 3000)] });
    await setViewport(page, { x: 100, y: 100, zoom });
    const before = await nodeOf(page, "a");
    const title = centre(await box(page, '.react-flow__node[data-id="a"] .task-title'));
    await page.mouse.move(title.x, title.y);
    await page.mouse.down();
    for (const [dx, dy] of moves) await page.mouse.move(title.x + dx, title.y + dy);
    await page.mouse.up();
    const [dx, dy] = moves[moves.length - 1];
    const after = await nodeOf(page, "a");
    assert.deepEqual(
      { x: after.position.x - before.position.x, y: after.position.y - before.position.y },
      { x: dx / zoom, y: dy / zoom },
      `${JSON.stringify(moves)} at zoom ${zoom}`,
    );
  }
});
