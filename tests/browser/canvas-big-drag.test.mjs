// Drags on a generated project of 5,000 nodes fitted into view, where the
// cards are drawn as shapes: the document takes a drag's positions once, at
// the drop (nothing is recorded or marked unsaved while the pointer moves),
// the saved place is where the card was let go, one undo puts it back, a
// frame's members follow it while it is dragged, and Alt held at some step
// of a drag drops the card into the frame under it. A wheel zoom that takes
// the view out of shape zoom during a drag hands the positions so far to the
// document at once, and the drag goes on (still one undo step). While a card
// is dragged the minimap and the shape layer's moving drawing follow it, and
// a box around a selection follows the selection's drag. At zoom 1 a drag on
// such a project also reaches the document at the drop, while its card, its
// wires and the drop box of the frame around it follow the pointer.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import { generateProject } from "../../bench/lib/generated-project.mjs";
import { flowView as view, frames, nodePlace as drawnAt, openApp, openProjectText, stateLabel, undoAll, undoButton, viewSettled as settled } from "./app-lib.mjs";
import { browserSuite, ROOT } from "./lib.mjs";

const suite = browserSuite(process.env.APP_PAGE ?? join(ROOT, "frontend/dist"));

/** A node's absolute place in a project. */
function placeIn(project, id) {
  const byId = new Map(project.nodes.map((item) => [item.id, item]));
  let node = byId.get(id);
  const at = { x: 0, y: 0 };
  while (node) {
    at.x += node.position.x;
    at.y += node.position.y;
    node = node.parentId ? byId.get(node.parentId) : undefined;
  }
  return at;
}

/** Saves with Ctrl+S into the opened file and reads the project back from the file once it changed. */
async function saved(page, before) {
  await page.keyboard.press("Control+s");
  let text;
  const deadline = Date.now() + 60000;
  do {
    assert.ok(Date.now() < deadline, "the file was written within a minute");
    await new Promise((later) => setTimeout(later, 100));
    // Read again later while the save still replaces the file.
    text = await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      return (await (await root.getFileHandle("big.vellicor")).getFile()).text();
    }).catch(() => before);
  } while (text === before);
  return { text, project: JSON.parse(text) };
}

const near = (a, b, slack, what) => assert.ok(Math.abs(a.x - b.x) <= slack && Math.abs(a.y - b.y) <= slack, `${what}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`);

test("drags on a fitted 5,000-node project reach the document at the drop, or when the view leaves shape zoom", async () => {
  const { text } = generateProject(5000);
  const project = JSON.parse(text);
  const { page, context, problems } = await openApp(suite.browser, `${suite.url}/`);
  await page.locator(".editor").waitFor();
  await openProjectText(page, text, project.name);
  await page.getByRole("button", { name: "Fit all nodes" }).click();
  await settled(page);
  assert.ok(await page.evaluate(() => document.querySelector(".react-flow").classList.contains("far-shapes")), "the fitted cards are shapes");
  const fitted = await view(page);
  const pane = await page.locator(".react-flow").boundingBox();
  const toClient = (point) => ({ x: pane.x + fitted.x + point.x * fitted.zoom, y: pane.y + fitted.y + point.y * fitted.zoom });
  // The block (frame of twelve nodes) under the middle of the pane; frames stand 1,400 by 900 apart, 20 a row.
  const middle = { x: (pane.width / 2 - fitted.x) / fitted.zoom, y: (pane.height / 2 - fitted.y) / fitted.zoom };
  const block = Math.floor(middle.y / 900) * 20 + Math.floor(middle.x / 1400);
  const firstNode = (frame) => project.nodes.find((item) => item.parentId === `group-${frame}` && item.data.kind === "io" && !item.data.subgraph).id;

  /** Presses a node at a point inside it (the pointer first rests there, so the node has its element), returns the point. */
  const grip = async (id, inside) => {
    const corner = placeIn(project, id);
    const point = toClient({ x: corner.x + inside.x, y: corner.y + inside.y });
    await page.mouse.move(point.x, point.y);
    await frames(page);
    const hit = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest(".react-flow__node")?.dataset.id, point);
    assert.equal(hit, id, `the pointer rests on ${id}`);
    await page.mouse.down();
    return point;
  };
  /** Moves the pressed pointer by (dx, dy) pixels in `steps` moves, calling `during(step)` after each. */
  const moveBy = async (from, dx, dy, steps, during = async () => {}) => {
    for (let step = 1; step <= steps; step += 1) {
      await page.mouse.move(from.x + (dx * step) / steps, from.y + (dy * step) / steps);
      await frames(page);
      await during(step);
    }
  };

  /** The minimap's drawing and the place of the shape layer's moving drawing. */
  const drawings = () =>
    page.evaluate(() => ({
      minimap: [...document.querySelectorAll(".minimap-nodes path")].map((path) => path.getAttribute("d")).join(" "),
      moving: (() => {
        // The moving drawing's place, size and pixels.
        const canvas = document.querySelectorAll(".far-shapes-layer")[1];
        const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
        let sum = 0;
        for (let index = 0; index < data.length; index += 1) sum = (sum * 31 + data[index]) % 1000000007;
        return `${canvas.style.transform} ${canvas.width}x${canvas.height} ${sum}`;
      })(),
    }));
  /** The box around the selection, in client pixels. */
  const selectionBox = () => page.evaluate(() => document.querySelector(".react-flow__nodesselection-rect")?.getBoundingClientRect().toJSON());

  // A card dragged: while the pointer moves the card follows it, but the document has no change yet.
  const label = await stateLabel(page);
  assert.equal(await undoButton(page).isEnabled(), false, "nothing to undo after opening");
  const card = firstNode(block);
  const start = await drawnAt(page, card);
  const pressed = await grip(card, { x: 60, y: 30 });
  await page.mouse.move(pressed.x + 6, pressed.y + 4);
  await frames(page);
  const drawnBefore = await drawings();
  let drawn = drawnBefore;
  let placed = await drawnAt(page, card);
  let followed = false;
  await moveBy({ x: pressed.x + 6, y: pressed.y + 4 }, 30, 20, 12, async (step) => {
    // A step may leave the card where it is (it snaps to a guide); a step that moves it redraws its shape.
    const [now, place] = [await drawings(), await drawnAt(page, card)];
    if (place.x !== placed.x || place.y !== placed.y) assert.ok(now.moving !== drawn.moving, `the moving shapes follow the card at step ${step}`);
    [drawn, placed] = [now, place];
    if (step < 4) return;
    if ((await drawnAt(page, card)).x > start.x + 1) followed = true;
    assert.equal(await undoButton(page).isEnabled(), false, `nothing recorded at step ${step} of the drag`);
    assert.equal(await stateLabel(page), label, `the project is as it was at step ${step} of the drag`);
  });
  assert.ok(followed, "the card follows the pointer during the drag");
  // The minimap draws on a grid of its own pixels: the whole drag moves the card across several.
  assert.ok(drawn.minimap !== drawnBefore.minimap, "the minimap follows the card before the drop");
  await page.mouse.up();
  await settled(page);
  const dropped = await drawnAt(page, card);
  near({ x: dropped.x - start.x, y: dropped.y - start.y }, { x: 36 / fitted.zoom, y: 24 / fitted.zoom }, 0.25 * (36 / fitted.zoom), "the card moved with the pointer");
  const first = await saved(page, text);
  near(placeIn(first.project, card), dropped, 0.01, "the saved place is the dropped one");
  // One undo puts the card back and leaves nothing more to undo.
  await undoButton(page).click();
  await settled(page);
  near(await drawnAt(page, card), start, 0.01, "the card is back after one undo");
  assert.equal(await undoButton(page).isEnabled(), false, "the drag was one undo step");

  // A marquee from the gap below the block's lower right corner selects the frame and two of its cards; dragging one of the cards drags the frame, and the box around the selection follows at every step.
  const blockAt = placeIn(project, `group-${block}`);
  const marqueeFrom = toClient({ x: blockAt.x + 1350, y: blockAt.y + 850 });
  const marqueeTo = toClient({ x: blockAt.x + 700, y: blockAt.y + 600 });
  await page.mouse.move(marqueeFrom.x, marqueeFrom.y);
  await page.mouse.down();
  await moveBy(marqueeFrom, marqueeTo.x - marqueeFrom.x, marqueeTo.y - marqueeFrom.y, 8);
  await page.mouse.up();
  await frames(page);
  const selected = await page.evaluate(() => [...document.querySelectorAll(".react-flow__node.selected")].map((item) => item.dataset.id));
  assert.ok(selected.includes(`group-${block}`) && selected.length >= 3, `the marquee selected the frame and some of its cards: ${selected}`);
  const boxStart = await selectionBox();
  assert.ok(boxStart, "the selection has its box");
  const boxed = selected.find((id) => id !== `group-${block}`);
  const boxedPressed = await grip(boxed, { x: 60, y: 30 });
  await moveBy(boxedPressed, 40, 30, 10, async (step) => {
    const box = await selectionBox();
    assert.ok(box, `the box shows at step ${step}`);
    near({ x: box.x - boxStart.x, y: box.y - boxStart.y }, { x: (40 * step) / 10, y: (30 * step) / 10 }, step < 2 ? 5 : 1.5, `the box follows the pointer at step ${step}`);
    assert.equal(await undoButton(page).isEnabled(), false, `nothing recorded at step ${step} of the selection's drag`);
  });
  await page.mouse.up();
  await settled(page);
  const boxDropped = await selectionBox();
  near({ x: boxDropped.x - boxStart.x, y: boxDropped.y - boxStart.y }, { x: 40, y: 30 }, 1.5, "the box stays where the selection was let go");
  await undoButton(page).click();
  await settled(page);
  assert.equal(await undoButton(page).isEnabled(), false, "the selection's drag was one undo step");
  await page.mouse.click(marqueeFrom.x, marqueeFrom.y);
  await frames(page);

  // A frame dragged by its heading: its members move with it from the first steps on.
  const frame = `group-${block - 20}`;
  const member = firstNode(block - 20);
  const frameStart = await drawnAt(page, frame);
  const memberStart = await drawnAt(page, member);
  const heading = await page.locator(`.react-flow__node[data-id="${frame}"] .frame-heading`).boundingBox();
  const headingPoint = { x: heading.x + 6, y: heading.y + heading.height / 2 };
  await page.mouse.move(headingPoint.x, headingPoint.y);
  await frames(page);
  await page.mouse.down();
  await moveBy(headingPoint, 40, 30, 10, async (step) => {
    if (step < 4) return;
    const frameAt = await drawnAt(page, frame);
    const memberAt = await drawnAt(page, member);
    assert.ok(frameAt.x > frameStart.x + 1, `the frame follows the pointer at step ${step}`);
    near({ x: memberAt.x - memberStart.x, y: memberAt.y - memberStart.y }, { x: frameAt.x - frameStart.x, y: frameAt.y - frameStart.y }, 0.01, `the member moved with its frame at step ${step}`);
    assert.equal(await undoButton(page).isEnabled(), false, `nothing recorded at step ${step} of the frame's drag`);
  });
  await page.mouse.up();
  await settled(page);
  const frameDropped = await drawnAt(page, frame);
  near({ x: frameDropped.x - frameStart.x, y: frameDropped.y - frameStart.y }, { x: 40 / fitted.zoom, y: 30 / fitted.zoom }, 0.25 * (40 / fitted.zoom), "the frame moved with the pointer");
  const second = await saved(page, first.text);
  const memberSaved = placeIn(second.project, member);
  near({ x: memberSaved.x - memberStart.x, y: memberSaved.y - memberStart.y }, { x: frameDropped.x - frameStart.x, y: frameDropped.y - frameStart.y }, 0.01, "the member's saved place moved with its frame");

  // Alt held for a few steps in the middle of a drag (not at the press, nor at the release) drops the card into the frame it is let go over.
  const from = block + 20;
  const traveller = firstNode(from);
  assert.equal(placeIn(project, `group-${from + 1}`).x - placeIn(project, `group-${from}`).x, 1400);
  const altPressed = await grip(traveller, { x: 60, y: 30 });
  await moveBy(altPressed, 1400 * fitted.zoom, 0, 12, async (step) => {
    if (step === 4) await page.keyboard.down("Alt");
    if (step === 8) await page.keyboard.up("Alt");
  });
  await page.mouse.up();
  await settled(page);
  const third = await saved(page, second.text);
  assert.equal(third.project.nodes.find((item) => item.id === traveller).parentId, `group-${from + 1}`, "the card was dropped into the frame it was let go over");

  // Zoomed in past shape zoom during a drag: the document takes the positions at once and the drag goes on.
  await undoAll(page);
  const zoomed = firstNode(block + 1);
  const zoomedStart = await drawnAt(page, zoomed);
  const zoomedPressed = await grip(zoomed, { x: 60, y: 30 });
  await moveBy(zoomedPressed, 12, 8, 4);
  assert.equal(await undoButton(page).isEnabled(), false, "nothing recorded before the zoom");
  const movedBefore = await drawnAt(page, zoomed);
  assert.ok(movedBefore.x > zoomedStart.x + 1, "the card follows the pointer before the zoom");
  await page.mouse.wheel(0, -800);
  await page.waitForFunction(() => !document.querySelector(".react-flow").classList.contains("far-shapes"));
  await frames(page);
  assert.equal(await undoButton(page).isEnabled(), true, "the positions so far were recorded when the cards stopped being shapes");
  near(await drawnAt(page, zoomed), movedBefore, 0.01, "the card stays where the drag had taken it");
  await moveBy({ x: zoomedPressed.x + 12, y: zoomedPressed.y + 8 }, 40, 0, 4);
  await page.mouse.up();
  await frames(page);
  assert.ok((await drawnAt(page, zoomed)).x > movedBefore.x + 1, "the drag went on after the zoom");
  await undoButton(page).click();
  await frames(page);
  near(await drawnAt(page, zoomed), zoomedStart, 0.01, "one undo takes the whole drag back");
  assert.equal(await undoButton(page).isEnabled(), false, "the drag was one undo step");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a drag at zoom 1 on a 5,000-node project reaches the document at the drop, with its wires and its frame's drop box shown on the way", async () => {
  const { text: generated } = generateProject(5000);
  const project = { ...JSON.parse(generated), viewport: { x: 260, y: 220, zoom: 1 } };
  const text = JSON.stringify(project);
  const { page, context, problems } = await openApp(suite.browser, `${suite.url}/`);
  await page.locator(".editor").waitFor();
  await openProjectText(page, text, project.name);
  const label = await stateLabel(page);
  assert.equal(await undoButton(page).isEnabled(), false, "nothing to undo after opening");

  // The second card of the first frame, with the wire from the first card into it.
  const card = "node-1";
  const wire = `.react-flow__edge[data-id="link-1"] .react-flow__edge-path`;
  const frameCard = `.react-flow__node[data-id="group-0"] .frame-card`;
  const start = await drawnAt(page, card);
  const frameStart = await drawnAt(page, "group-0");
  const wireStart = await page.locator(wire).getAttribute("d");
  assert.equal(await page.locator(frameCard).evaluate((element) => element.style.transform), "", "the frame shows no drop box before the drag");
  const box = await page.locator(`.react-flow__node[data-id="${card}"]`).boundingBox();
  const pressed = { x: box.x + 60, y: box.y + 30 };
  await page.mouse.move(pressed.x, pressed.y);
  await page.mouse.down();
  // Up and left, out of the frame's top (the first card stays left of it).
  const steps = 12;
  let wireBefore = wireStart;
  for (let step = 1; step <= steps; step += 1) {
    await page.mouse.move(pressed.x - (150 * step) / steps, pressed.y - (120 * step) / steps);
    await frames(page);
    if (step < 4) continue;
    const place = await drawnAt(page, card);
    assert.ok(place.x < start.x - 1 && place.y < start.y - 1, `the card follows the pointer at step ${step}`);
    const path = await page.locator(wire).getAttribute("d");
    assert.notEqual(path, wireBefore, `the wire follows the card at step ${step}`);
    wireBefore = path;
    assert.equal(await undoButton(page).isEnabled(), false, `nothing recorded at step ${step} of the drag`);
    assert.equal(await stateLabel(page), label, `the project is as it was at step ${step} of the drag`);
  }
  const shownBox = await page.locator(frameCard).evaluate((element) => element.style.transform);
  assert.match(shownBox, /translate\(0px, -[\d.]+px\)/, "the frame shows its drop box grown up around the card");
  await page.mouse.up();
  await settled(page);
  const dropped = await drawnAt(page, card);
  near({ x: dropped.x - start.x, y: dropped.y - start.y }, { x: -150, y: -120 }, 8, "the card moved with the pointer");
  const frameDropped = await drawnAt(page, "group-0");
  assert.ok(frameDropped.y < frameStart.y - 1, "the frame grew around the card at the drop");
  assert.equal(await page.locator(frameCard).evaluate((element) => element.style.transform), "", "the drop box is gone after the drop");
  assert.notEqual(await stateLabel(page), label, "the drop changed the project");
  await undoButton(page).click();
  await settled(page);
  near(await drawnAt(page, card), start, 0.01, "the card is back after one undo");
  near(await drawnAt(page, "group-0"), frameStart, 0.01, "the frame is back after one undo");
  assert.equal(await undoButton(page).isEnabled(), false, "the drag was one undo step");

  // Panned one frame to the right, the next frame's wires are drawn where the first frame's were.
  const emptiest = () =>
    page.evaluate(() => {
      // The bare point of the pane farthest right, with the most room to pan left.
      const pane = document.querySelector(".react-flow__pane").getBoundingClientRect();
      for (let x = pane.right - 30; x > pane.left + 100; x -= 20) {
        for (let y = pane.top + 60; y < pane.bottom - 60; y += 20) {
          if (document.elementFromPoint(x, y)?.classList.contains("react-flow__pane")) return { x, y, left: pane.left + 20 };
        }
      }
      return undefined;
    });
  for (let left = 1400; left > 0; ) {
    const spot = await emptiest();
    assert.ok(spot, "the pane has a bare spot to pan from");
    const stroke = Math.min(left, spot.x - spot.left);
    await page.mouse.move(spot.x, spot.y);
    await page.mouse.down({ button: "middle" });
    for (let step = 1; step <= 6; step += 1) {
      await page.mouse.move(spot.x - (stroke * step) / 6, spot.y);
      await frames(page);
    }
    await page.mouse.up({ button: "middle" });
    left -= stroke;
  }
  await settled(page);
  assert.equal((await view(page)).x, 260 - 1400, "the view moved one frame");
  assert.equal(await page.locator(`.react-flow__edge[data-id="link-13"] .react-flow__edge-path`).count(), 1, "the next frame's wire is drawn");
  assert.deepEqual(problems, []);
  await context.close();
});
