// The canvas under real pointer input in the desktop web view, on the test
// build `vellicor_canvas_harness`: a port's tooltip leaves the canvas as it
// was when it closes, and a node released right after a quick drag lands
// where the pointer let go of it, in the regular and the compact layout and
// at two zooms. xdotool sends one quick drag in a single call, as a hurried
// hand does: the web view then merges its moves into one or two.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { CanvasHarness } from "./canvas-harness-window.mjs";
import { ARTIFACTS, screenshot, waitFor, windowGeometry, xdotool } from "./lib.mjs";
import { changedPixels, grabWindow, shootWindow } from "./window-image.mjs";

let harness;
let window;
let size;

const step = (probe, args) => harness.step(probe, args);
const windowPoint = (point) => harness.windowPoint(point);
const moveTo = (point) => harness.moveTo(point);

const centreOf = (rect) => ({ x: Math.round((rect.left + rect.right) / 2), y: Math.round((rect.top + rect.bottom) / 2) });

async function shoot(name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  await shootWindow(window, join(ARTIFACTS, `${name}.png`));
}

const task = (id, x, y, inputs, outputs) => ({ id, x, y, title: id, inputs, outputs });

describe("the canvas under real pointer input in the desktop web view", () => {
  before(async () => {
    harness = new CanvasHarness("canvas-pointer");
    await harness.open();
    window = harness.window;
    size = await windowGeometry(window);
  });

  after(async () => {
    await harness?.close();
  });

  test("a port's tooltip leaves no box over the canvas once it closes", async () => {
    await step("load", {
      spec: { nodes: [task("source", 120, 120, ["Records:list"], ["out:int"])], viewport: { x: 20, y: 20, zoom: 1 } },
    });
    const socket = await step("box", { selector: '.react-flow__node[data-id="source"] .node-socket.target' });
    const away = { x: 900, y: 600 };
    await moveTo(away);
    const where = centreOf(socket);
    // Wide enough for the tooltip on any side of the pointer, inside the window.
    const region = {
      x: Math.max(0, where.x - harness.offset.x - 200),
      y: Math.max(0, where.y - harness.offset.y - 80),
      width: 420,
      height: 220,
    };
    const before = await grabWindow(window, size);
    await shoot("webkit-port-tooltip-1-before");

    await moveTo(where);
    // Shown and drawn: the region differs from before and has settled.
    let last;
    await waitFor(
      async () => {
        const now = await grabWindow(window, size);
        const settled = last !== undefined && changedPixels(last, now, region) === 0;
        last = now;
        return settled && changedPixels(before, now, region) > 200;
      },
      { timeout: 10000, what: "the port's tooltip" },
    );
    // The tooltip is a window of its own: the whole screen shows it.
    await screenshot("webkit-port-tooltip-2-shown");

    await moveTo(away);
    let changed;
    await waitFor(
      async () => {
        changed = changedPixels(before, await grabWindow(window, size), region);
        return changed === 0;
      },
      { timeout: 5000, what: "the canvas under the tooltip" },
    ).catch(() => {});
    await shoot("webkit-port-tooltip-3-closed");
    assert.equal(changed, 0, "pixels around the port that differ from before the hover");
  });

  test("a node released right after a quick drag lands where the pointer let go of it", async () => {
    const cases = [
      { layout: "regular", compact: false, zoom: 1 },
      { layout: "compact", compact: true, zoom: 1 },
      { layout: "regular", compact: false, zoom: 0.5 },
    ];
    // The moved node has no neighbour within snapping reach at its start or where it lands.
    const travel = { x: 560, y: 320 };
    for (const { layout, compact, zoom } of cases) {
      const what = `${layout} layout, zoom ${zoom}`;
      await step("compact", { on: compact });
      await step("load", {
        spec: {
          nodes: [task("moved", 100, 100, ["in:int"], ["out:int"]), task("far", 2400, 1600, ["in:int"], ["out:int"])],
          viewport: { x: 40, y: 40, zoom },
        },
      });
      const heading = await step("box", { selector: '.react-flow__node[data-id="moved"] .task-title' });
      const start = await step("box", { selector: '.react-flow__node[data-id="moved"]' });
      const from = { x: Math.round(heading.left + 4), y: centreOf(heading).y };
      const to = { x: from.x + travel.x, y: from.y + travel.y };
      await moveTo(from);
      // One call: the press, four big moves and the release follow each other at once.
      const moves = [0.02, 0.3, 0.65, 1].flatMap((part) => [
        "mousemove",
        "--window",
        window,
        ...windowPoint({ x: from.x + travel.x * part, y: from.y + travel.y * part }),
      ]);
      await xdotool("mousedown", "1", ...moves, "mouseup", "1");
      const seen = await harness.released();
      assert.deepEqual([seen.x, seen.y], [to.x, to.y], `the release, ${what}`);
      const end = await step("box", { selector: '.react-flow__node[data-id="moved"]' });
      assert.deepEqual(
        [end.left - start.left, end.top - start.top],
        [travel.x, travel.y],
        `how far the node moved on the screen, ${what}`,
      );
      if (layout === "compact") await shoot("webkit-quick-drag-compact");
    }
    await step("compact", { on: false });
  });
});
