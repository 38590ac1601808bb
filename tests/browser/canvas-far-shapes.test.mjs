// Zoomed out far enough, a large canvas draws its cards, frames and wires as
// shapes on one drawing layer and keeps elements only for the cards nearest
// the pointer: a card drawn as a shape is still pressed, selected and dragged
// where it is drawn, a drawn wire is hovered, clicked, deleted, taken by a
// marquee and split by a Dot as a wire in the page is, zooming in builds the
// cards in the view again, and one node more or less never turns the
// drawing over. The PNG export of such a canvas has a file of its own
// (canvas-far-shapes-export.test.mjs): it takes minutes on a busy machine.
import assert from "node:assert/strict";
import { test } from "node:test";

import { browserSuite, screenshot } from "./lib.mjs";
import { APP_PAGE, flowView, frames, recordFrames, recordedFrames, viewSettled } from "./app-lib.mjs";
import { dotAt, gridProject, shapesEnter, shapesLeave } from "./far-shapes-lib.mjs";
import { openDesktopProject, openMediaApp } from "./media-lib.mjs";

const suite = browserSuite(APP_PAGE);

/** A wireless Dot in the grid's gap between rows 2 and 3. */
const freeDot = dotAt("dot", 1300, 600);

const isShapes = (page) => page.evaluate(() => document.querySelector(".react-flow").classList.contains("far-shapes"));

/**
 * The editor with a grid of wired cards (`shapesEnter` unless given, and the
 * extra nodes) opened in the view given (at zoom 0.2 unless given), once its
 * cards are drawn as shapes.
 */
async function openFarGrid({ count = shapesEnter, extra = [], viewport = { x: 40, y: 40, zoom: 0.2 }, arrow, language } = {}) {
  const { nodes, edges } = gridProject(count, 20, arrow);
  const opened = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [], language });
  await openDesktopProject(opened.page, [...nodes, ...extra], { edges, extra: { viewport } });
  await opened.page.waitForFunction(() => document.querySelector(".react-flow")?.classList.contains("far-shapes"));
  await frames(opened.page);
  return opened;
}

const shown = (page) =>
  page.evaluate(() => {
    const cards = [...document.querySelectorAll(".react-flow__node-task")];
    return {
      shapes: document.querySelector(".react-flow").classList.contains("far-shapes"),
      laidOut: cards.filter((card) => card.getBoundingClientRect().width > 0).map((card) => card.dataset.id),
      wires: document.querySelectorAll(".react-flow__edge").length,
    };
  });

/** The colour of the drawing layer's pixel under a client point. */
const layerPixel = (page, point) =>
  page.evaluate(({ x, y }) => {
    const layer = document.querySelector(".far-shapes-layer");
    const box = layer.getBoundingClientRect();
    const ratio = layer.width / box.width;
    return [...layer.getContext("2d").getImageData(Math.round((x - box.left) * ratio), Math.round((y - box.top) * ratio), 1, 1).data];
  }, point);

test("zoomed out, cards are shapes that the pointer can still select and drag; zoomed in, they are cards again", async () => {
  const { page, context, problems } = await openFarGrid();
  const far = await shown(page);
  assert.ok(far.laidOut.length > 0 && far.laidOut.length <= 41, `${far.laidOut.length} cards laid out of ${shapesEnter}`);
  assert.equal(far.wires, 0, "React Flow draws no wires; the layer does");

  // Card n42 (row 2, column 2) is drawn at flow 640, 440: 40 + 128 and 40 + 88 on the pane, its band
  // 30 % of its colour (#6edec4) over the card's body (#1a202c).
  const pane = await page.locator(".react-flow").boundingBox();
  const band = { x: pane.x + 40 + (640 + 112) * 0.2, y: pane.y + 40 + (440 + 17) * 0.2 };
  const pixel = await layerPixel(page, band);
  [51, 89, 90].forEach((value, channel) => assert.ok(Math.abs(pixel[channel] - value) <= 3, `the band's pixel is ${pixel}`));
  // The pointer over it gives it its element back: a click selects it.
  await page.mouse.move(band.x, band.y + 6);
  assert.equal(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest(".react-flow__node")?.dataset.id, { x: band.x, y: band.y + 6 }), "n42");
  await page.mouse.click(band.x, band.y + 6);
  await page.locator('.react-flow__node[data-id="n42"].selected').waitFor();
  // A drag moves it by the pointer's way over the zoom.
  await page.mouse.move(band.x, band.y + 6);
  await page.mouse.down();
  for (let step = 1; step <= 10; step += 1) {
    await page.mouse.move(band.x + step * 4, band.y + 6 + step * 2);
    await frames(page);
  }
  await page.mouse.up();
  await frames(page);
  const moved = await page.locator('.react-flow__node[data-id="n42"]').evaluate((element) => element.style.transform);
  const [, x, y] = /translate\(([-\d.e]+)px, ?([-\d.e]+)px\)/.exec(moved).map(Number);
  assert.ok(Math.abs(x - 840) < 30 && Math.abs(y - 540) < 30, `moved to ${x}, ${y}`);

  // Zoomed in past 30 %, the cards in the view are cards again, with React Flow's wires.
  await page.evaluate(() => document.querySelector(".react-flow__pane").dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, clientX: 300, clientY: 300, deltaY: -400 })));
  await page.waitForFunction(() => !document.querySelector(".react-flow").classList.contains("far-shapes"));
  await frames(page);
  const near = await shown(page);
  assert.ok(near.wires > 0, "React Flow draws the wires again");
  assert.ok(near.laidOut.length > 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a small canvas keeps its cards and wires when zoomed out", async () => {
  const { nodes, edges } = gridProject(90, 10);
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  await openDesktopProject(page, nodes, { edges, extra: { viewport: { x: 40, y: 40, zoom: 0.2 } } });
  // React Flow keeps every wire of the small canvas, none of them drawn on the layer.
  await page.waitForFunction((count) => document.querySelectorAll(".react-flow__edge").length === count, edges.length);
  await frames(page);
  assert.equal(await page.evaluate(() => document.querySelector(".react-flow").classList.contains("far-shapes")), false);
  assert.equal(await page.locator(".react-flow__node").filter({ hasText: "Card 89" }).count(), 1);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a card dragged while the cards are shapes is drawn on its own drawing each step, over the others left as they were, and joins them once let go", async () => {
  const { page, context, problems } = await openFarGrid();
  // Each drawing of the layer counts the times it is emptied to be drawn again.
  await page.evaluate(() => {
    const clear = CanvasRenderingContext2D.prototype.clearRect;
    CanvasRenderingContext2D.prototype.clearRect = function (...args) {
      this.canvas.dataset.cleared = String(Number(this.canvas.dataset.cleared ?? 0) + 1);
      return clear.apply(this, args);
    };
  });
  const cleared = () => page.evaluate(() => [...document.querySelectorAll(".far-shapes-layer")].map((layer) => Number(layer.dataset.cleared ?? 0)));
  /** The pixel the drawings show together under a client point: the upper one's where it has drawn, else the lower one's. */
  const shownPixel = (point) =>
    page.evaluate(({ x, y }) => {
      const [lower, upper] = [...document.querySelectorAll(".far-shapes-layer")].map((layer) => {
        const box = layer.getBoundingClientRect();
        const ratio = layer.width / box.width;
        return [...layer.getContext("2d").getImageData(Math.round((x - box.left) * ratio), Math.round((y - box.top) * ratio), 1, 1).data];
      });
      return upper[3] > 0 ? upper : lower;
    }, point);
  const isBand = (pixel) => [51, 89, 90].every((value, channel) => Math.abs(pixel[channel] - value) <= 3);

  // Card n42's band is drawn at flow 640…860, 440…474 (see above); the drag takes it 30 flow units right and 20 down per step.
  const pane = await page.locator(".react-flow").boundingBox();
  const band = { x: pane.x + 40 + (640 + 20) * 0.2, y: pane.y + 40 + (440 + 17) * 0.2 };
  await page.mouse.move(band.x, band.y + 6);
  await frames(page);
  await page.mouse.down();
  const steps = 8;
  let during;
  for (let step = 1; step <= steps; step += 1) {
    await page.mouse.move(band.x + step * 6, band.y + 6 + step * 4);
    await frames(page);
    if (step === 2) during = await cleared();
  }
  // Where the card is now (snapping may have shifted it from under the pointer a little).
  const place = await page.locator('.react-flow__node[data-id="n42"]').evaluate((element) => element.style.transform);
  const [, left, top] = /translate\(([-\d.e]+)px, ?([-\d.e]+)px\)/.exec(place).map(Number);
  assert.ok(left > 640 + 100 && top > 440 + 60, `the card moved to ${left}, ${top}`);
  const moved = { x: pane.x + 40 + (left + 20) * 0.2, y: pane.y + 40 + (top + 17) * 0.2 };
  const afterSteps = await cleared();
  assert.equal(afterSteps[0], during[0], "the drawing of the cards left in place is not drawn again while the drag goes on");
  assert.ok(afterSteps[1] > during[1], `the dragged card's drawing is drawn again as it moves (${during[1]} → ${afterSteps[1]})`);
  assert.ok(isBand(await shownPixel(moved)), "the card is drawn where the pointer took it");
  assert.ok(!isBand(await shownPixel(band)), "the card is no longer drawn where it was");

  await page.mouse.up();
  await page.mouse.move(pane.x + 8, pane.y + pane.height - 8);
  await frames(page);
  await frames(page);
  assert.ok(isBand(await shownPixel(moved)), "let go, the card stays drawn where it was left");
  const upper = await page.evaluate(() => {
    const layer = document.querySelectorAll(".far-shapes-layer")[1];
    const data = layer.getContext("2d").getImageData(0, 0, layer.width, layer.height).data;
    return data.some((value, index) => index % 4 === 3 && value > 0);
  });
  assert.equal(upper, false, "the card joins the others on the lower drawing");
  assert.deepEqual(problems, []);
  await context.close();
});

test("fit all from zoom 1 draws the cards as shapes from the first frame the view moves, and a fit resting short of shape zoom keeps cards", async () => {
  const { nodes, edges } = gridProject(shapesEnter, 20);
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  await openDesktopProject(page, nodes, { edges, extra: { viewport: { x: 40, y: 40, zoom: 1 } } });
  await viewSettled(page);
  assert.equal((await shown(page)).shapes, false);
  // Every frame of the fit: its zoom, whether the cards are shapes and how many task cards show as cards.
  await recordFrames(page, 60, { cards: true });
  await page.getByRole("button", { name: "Fit all nodes" }).click();
  await viewSettled(page);
  const fitted = await flowView(page);
  assert.ok(fitted.zoom < 0.3, `fitted at zoom ${fitted.zoom}`);
  const fitFrames = await recordedFrames(page);
  const moving = fitFrames.filter((frame) => frame.zoom < 1 - 1e-3);
  assert.ok(moving.length > 0);
  assert.deepEqual(
    moving.filter((frame) => !frame.shapes || frame.cards > 41),
    [],
    "every frame after the view starts moving draws shapes and shows only the cards nearest the pointer as cards",
  );
  // The fitted view shows the card in the middle of the pane on the layer, and the bare pane between its row and the next.
  const pane = await page.locator(".react-flow").boundingBox();
  const spot = (x, y) => ({ x: pane.x + fitted.x + x * fitted.zoom, y: pane.y + fitted.y + y * fitted.zoom });
  const [column, row] = [(pane.width / 2 - fitted.x) / fitted.zoom / 320, (pane.height / 2 - fitted.y) / fitted.zoom / 220].map(Math.floor);
  const middle = { id: `n${row * 20 + column}`, x: column * 320, y: row * 220 };
  assert.equal((await layerPixel(page, spot(middle.x + 112, middle.y + 60)))[3], 255, "the card is drawn");
  assert.equal((await layerPixel(page, spot(middle.x + 112, middle.y + 190)))[3], 0, "between the rows the layer is empty");
  // The pointer moved over that card gives it its element back.
  const card = spot(middle.x + 112, middle.y + 60);
  await page.mouse.move(card.x - 40, card.y - 40);
  await page.mouse.move(card.x, card.y);
  await frames(page);
  assert.equal(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest(".react-flow__node")?.dataset.id, card), middle.id);
  // A node holding a sketch is marked and out of the layout; a built card's node is not marked.
  const nodeStates = await page.evaluate(() =>
    [...document.querySelectorAll(".react-flow__node-task")].map((node) => ({
      sketch: node.querySelector(":scope > .card-sketch") !== null,
      marked: node.hasAttribute("data-sketch"),
      laidOut: getComputedStyle(node).display !== "none",
    })),
  );
  assert.ok(nodeStates.some((state) => state.sketch) && nodeStates.some((state) => !state.sketch));
  assert.deepEqual(
    nodeStates.filter((state) => state.sketch !== state.marked || (state.sketch && state.laidOut)),
    [],
    "every sketch's node is marked and out of the layout, and only those",
  );

  // A fit heading for shape zoom that a wheel turn stops before its first
  // step rests at zoom 1 and up: the cards are cards there again.
  await page.evaluate(() => document.querySelector('[aria-label="Reset zoom to 100%"]').click());
  await viewSettled(page);
  await page.evaluate(() => {
    document.querySelector('[aria-label="Fit all nodes"]').click();
    const box = document.querySelector(".react-flow__pane").getBoundingClientRect();
    const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 };
    document.querySelector(".react-flow__pane").dispatchEvent(new WheelEvent("wheel", { ...at, deltaY: -100, bubbles: true, cancelable: true }));
  });
  await viewSettled(page);
  await frames(page);
  const rested = await flowView(page);
  assert.ok(rested.zoom >= 1, `resting at zoom ${rested.zoom}`);
  assert.equal((await shown(page)).shapes, false, "the cards are cards again");
  assert.deepEqual(problems, []);
  await context.close();
});

/** The client point of a flow point in the view. */
async function clientOf(page, view, point) {
  const pane = await page.locator(".react-flow").boundingBox();
  return { x: pane.x + view.x + point.x * view.zoom, y: pane.y + view.y + point.y * view.zoom };
}

/** Where card `n<index>` of a grid `across` cards a row lies, in flow units: its top left corner. */
const cardCorner = (id, across = 20) => {
  const index = Number(id.slice(1));
  return { x: (index % across) * 320, y: Math.floor(index / across) * 220 };
};

/**
 * The middle of the drawn wire from one card of the grid to its neighbour on
 * the right, in client pixels: halfway between the output socket it leaves
 * and the input socket it enters, which the cards have once the pointer has
 * come over the first of them. The wire runs straight between them.
 */
async function wireMiddle(page, view, source, target) {
  const corner = cardCorner(source);
  const over = await clientOf(page, view, { x: corner.x + 112, y: corner.y + 20 });
  await page.mouse.move(over.x, over.y);
  await frames(page);
  const out = await page.locator(`.react-flow__node[data-id="${source}"] .react-flow__handle.source`).boundingBox();
  const into = await page.locator(`.react-flow__node[data-id="${target}"] .react-flow__handle.target`).boundingBox();
  assert.equal(Math.abs(out.y - into.y) < 0.01, true, "the sockets are level");
  return { x: (out.x + out.width + into.x) / 2, y: out.y + out.height / 2 };
}

/**
 * Drags the grid's wireless Dot (`freeDot`) until its centre is at a client
 * point and lets it go there: the pointer over the Dot first gives it its
 * element, which is pressed at its centre, so its centre follows the pointer.
 */
async function dragFreeDot(page, view, point) {
  const over = await clientOf(page, view, { x: 1312, y: 612 });
  await page.mouse.move(over.x, over.y);
  await frames(page);
  const core = await page.locator('.react-flow__node[data-id="dot"] .dot-core').boundingBox();
  const start = { x: core.x + core.width / 2, y: core.y + core.height / 2 };
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 4, start.y - 4);
  await page.mouse.move(point.x, point.y, { steps: 10 });
  await frames(page);
  await page.mouse.up();
}

/** The open project as its draft holds it, once `ready(project, arg)` holds (the draft is read again each time it changes). */
async function draftWhen(page, ready, arg) {
  const key = "vellicor.workspace.v1";
  for (;;) {
    const text = await page.evaluate((name) => localStorage.getItem(name), key);
    const project = text === null ? undefined : JSON.parse(JSON.parse(text).contents);
    if (project && ready(project, arg)) return project;
    await page.waitForFunction(([name, before]) => localStorage.getItem(name) !== before, [key, text]);
  }
}

/** The wires of a project as "source>target", sorted. */
const wireEnds = (project) => project.edges.map((wire) => `${wire.source}>${wire.target}`).sort();

const view25 = { x: 40, y: 40, zoom: 0.25 };

test("zoomed out to shapes, a drawn wire shows its hover card, is selected by a click (added to the selection with Control) or by a marquee across it alone, and goes with Delete", async () => {
  const { page, context, problems } = await openFarGrid({ viewport: view25 });
  assert.equal(await page.locator(".react-flow__edge").count(), 0, "the page holds no wire element");
  // Wire w43 runs from card n42 (row 2, column 2) to n43.
  const middle = await wireMiddle(page, view25, "n42", "n43");
  await page.mouse.move(middle.x, middle.y + 20);
  await page.mouse.move(middle.x, middle.y);
  const card = page.getByRole("tooltip");
  await card.waitFor();
  assert.deepEqual(await card.locator(".wire-tooltip-end strong").allTextContents(), ["out 42", "in 43"]);
  // Beside the wire's hover band (23 units wide, under 3 pixels either side at 25 %) the card goes.
  await page.mouse.move(middle.x, middle.y + 6);
  await card.waitFor({ state: "detached" });

  await page.mouse.click(middle.x, middle.y);
  const status = page.locator(".status-bar");
  await status.getByText("out 42 → in 43").waitFor();
  // Clicked again it stays selected; with Control held a click adds a second wire, and another takes it away again.
  await page.mouse.click(middle.x, middle.y);
  await frames(page);
  assert.match(await status.innerText(), /out 42 → in 43\s+Selected 1 connection/);
  const next = await wireMiddle(page, view25, "n44", "n45");
  await page.keyboard.down("Control");
  await page.mouse.click(next.x, next.y);
  await status.getByText("out 42 → in 43, out 44 → in 45").waitFor();
  await page.mouse.click(next.x, next.y);
  await page.keyboard.up("Control");
  await status.getByText("out 44 → in 45").waitFor({ state: "detached" });
  assert.match(await status.innerText(), /out 42 → in 43\s+Selected 1 connection/);
  await page.keyboard.press("Delete");
  // The grid's own draft: the empty project's draft from before the open lacks w43 as well.
  const afterDelete = await draftWhen(page, (project) => project.nodes.length > 0 && !project.edges.some((wire) => wire.id === "w43"));
  assert.equal(afterDelete.edges.length, shapesEnter / 2 - 1);
  assert.equal(afterDelete.nodes.length, shapesEnter);

  // A marquee between cards n44 and n45, across only the wire w45 between them.
  await page.mouse.move(next.x - 6, next.y - 8);
  await page.mouse.down();
  await page.mouse.move(next.x, next.y, { steps: 3 });
  await page.mouse.move(next.x + 6, next.y + 8, { steps: 3 });
  await page.mouse.up();
  await status.getByText("out 44 → in 45").waitFor();
  assert.match(await status.innerText(), /Selected 1 connection/);
  // One that stops short of it selects nothing.
  await page.mouse.move(next.x - 6, next.y - 12);
  await page.mouse.down();
  await page.mouse.move(next.x + 6, next.y - 5, { steps: 4 });
  await page.mouse.up();
  await status.getByText("out 44 → in 45").waitFor({ state: "detached" });
  assert.equal(await isShapes(page), true);
  assert.deepEqual(problems, []);
  await context.close();
});

test("zoomed out to shapes, a wireless Dot dropped on the middle of a drawn wire is spliced into it, and a double click or a Dot from the library dropped on a drawn wire puts a Dot into it", async () => {
  const { page, context, problems } = await openFarGrid({ viewport: view25, extra: [freeDot] });
  await dragFreeDot(page, view25, await wireMiddle(page, view25, "n42", "n43"));
  // The wire goes on from its output to the Dot, and a new one from the Dot to its input.
  const spliced = await draftWhen(page, (project) => project.edges.some((wire) => wire.target === "dot"));
  assert.deepEqual(
    wireEnds(spliced).filter((ends) => ends.includes("dot")),
    ["dot>n43", "n42>dot"],
  );

  // A double click on wire w45 (n44 to n45) puts a new Dot into it where it was clicked.
  const next = await wireMiddle(page, view25, "n44", "n45");
  await page.mouse.move(next.x, next.y);
  await page.mouse.dblclick(next.x, next.y);
  const inserted = await draftWhen(page, (project) => project.nodes.length === shapesEnter + 2);
  const dots = inserted.nodes.filter((item) => item.data.kind === "dot" && item.id !== "dot");
  assert.equal(dots.length, 1);
  const [added] = dots;
  assert.deepEqual(
    wireEnds(inserted).filter((ends) => ends.includes(added.id)),
    [`n44>${added.id}`, `${added.id}>n45`].sort(),
  );

  // A Dot dragged from the library onto wire w47 (n46 to n47) goes into it too.
  const last = await wireMiddle(page, view25, "n46", "n47");
  const stage = await page.locator(".stage").boundingBox();
  await page
    .getByRole("button", { name: "Node template: Dot", exact: true })
    .dragTo(page.locator(".stage"), { targetPosition: { x: last.x - stage.x, y: last.y - stage.y } });
  const dropped = await draftWhen(page, (project) => project.nodes.length === shapesEnter + 3);
  const [fromLibrary] = dropped.nodes.filter((item) => item.data.kind === "dot" && item.id !== "dot" && item.id !== added.id);
  assert.deepEqual(
    wireEnds(dropped).filter((ends) => ends.includes(fromLibrary.id)),
    [`n46>${fromLibrary.id}`, `${fromLibrary.id}>n47`].sort(),
  );
  assert.equal(await isShapes(page), true);
  assert.deepEqual(problems, []);
  await context.close();
});

test("one node more or fewer never turns a canvas's drawing over: its shapes stay down to a clearly lower count, and its cards then stay", async () => {
  // Ten cards a row, so the marquee below can take whole rows in view, clear of the pane's edges (where it would move the view).
  const view = { x: 80, y: 80, zoom: 0.12 };
  const rows = (shapesEnter - shapesLeave) / 10;
  const { nodes, edges } = gridProject(shapesEnter, 10);
  const { page, context, problems } = await openMediaApp(suite.browser, suite.url + "/", { desktop: true, nodes: [] });
  await openDesktopProject(page, nodes, { edges, extra: { viewport: view } });
  await page.waitForFunction(() => document.querySelector(".react-flow")?.classList.contains("far-shapes"));
  const count = async (expected) => {
    await draftWhen(page, (project, wanted) => project.nodes.length === wanted, expected);
    await frames(page);
    await frames(page);
  };
  /** Selects card `id` of the ten-a-row grid by a click on its heading (the pointer gives it its element first). */
  const clickCard = async (id) => {
    const corner = cardCorner(id, 10);
    const point = await clientOf(page, await flowView(page), { x: corner.x + 112, y: corner.y + 17 });
    await page.mouse.move(point.x + 10, point.y + 10);
    await page.mouse.move(point.x, point.y);
    await frames(page);
    await page.mouse.click(point.x, point.y);
    await page.locator(`.react-flow__node[data-id="${id}"].selected`).waitFor();
  };
  const undo = () => page.keyboard.press("Control+z");

  // One card fewer than the count at which the cards became shapes: still shapes; and back.
  await clickCard("n110");
  await page.keyboard.press("Delete");
  await count(shapesEnter - 1);
  assert.equal(await isShapes(page), true, `${shapesEnter - 1} nodes after ${shapesEnter}`);
  await undo();
  await count(shapesEnter);
  assert.equal(await isShapes(page), true, `${shapesEnter} nodes again`);

  // A marquee over the top rows (from the gap right of the last one's last card up past the first) takes the cards down to the lower count away.
  const from = await clientOf(page, view, { x: 3160, y: (rows - 1) * 220 + 170 });
  const to = await clientOf(page, view, { x: -100, y: -100 });
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
  // With the cards it takes the wires at them (five a row), as it does anywhere.
  await page.locator(".status-bar").getByText(`Selected ${rows * 15} items (${rows * 10} nodes)`).waitFor();
  await page.keyboard.press("Delete");
  await count(shapesLeave);
  assert.equal(await isShapes(page), true, `${shapesLeave} nodes`);
  // One fewer than that: cards; one more again: still cards.
  // (A card of the first row left, clear of the view controls in the corner.)
  await clickCard(`n${rows * 10 + 7}`);
  await page.keyboard.press("Delete");
  await count(shapesLeave - 1);
  assert.equal(await isShapes(page), false, `${shapesLeave - 1} nodes`);
  await undo();
  await count(shapesLeave);
  assert.equal(await isShapes(page), false, `${shapesLeave} nodes after ${shapesLeave - 1}`);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a 1,000-node canvas at 25 %, in English and Chinese: its wires' heads and lanes drawn as shapes, a selected wire with its hover card, and a spliced Dot", async () => {
  for (const language of ["en", "zh-CN"]) {
    const { page, context, problems } = await openFarGrid({ count: 1000, viewport: view25, extra: [freeDot], language, arrow: ["none", "forward", "parallel", "both", "reverse"] });
    // The Dot goes into w43 (a forward wire), then w45 (a parallel one) is selected and hovered.
    await dragFreeDot(page, view25, await wireMiddle(page, view25, "n42", "n43"));
    await draftWhen(page, (project) => project.edges.some((wire) => wire.target === "dot"));
    const next = await wireMiddle(page, view25, "n44", "n45");
    // A parallel wire's lanes lie 5.5 units (under 1.5 pixels) either side of its middle.
    await page.mouse.click(next.x, next.y + 1.375);
    await page.mouse.move(next.x + 1, next.y + 1.375);
    await page.getByRole("tooltip").waitFor();
    await page.locator(".status-bar").getByText("out 44 ⇌ in 45").waitFor();
    assert.equal(await isShapes(page), true);
    await screenshot(page, `canvas-far-wires-1000-${language}`);
    assert.deepEqual(problems, []);
    await context.close();
  }
});
