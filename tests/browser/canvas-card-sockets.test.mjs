// Every kind of card tells React Flow its size and its sockets before it is
// laid out (a large graph keeps far cards out of the page, and their wires
// are drawn from these places): what the canvas works out is what the page
// shows once the card is laid out.
import assert from "node:assert/strict";
import { before, test } from "node:test";
import { canvasSuite, loadGraph, openCanvas } from "./canvas-lib.mjs";

const env = canvasSuite();
let page;

before(async () => {
  ({ page } = await openCanvas(env));
});

const cards = [
  { id: "io", x: 0, y: 0, inputs: ["a:int", "b:list"], outputs: ["x:int"] },
  { id: "io-collapsed", x: 300, y: 0, inputs: ["a:int", "b:list"], outputs: ["x:int", "y:int"], collapsed: true },
  { id: "comment", kind: "comment", x: 600, y: 0, w: 250, h: 150, note: "A note." },
  { id: "comment-collapsed", kind: "comment", x: 900, y: 0, w: 250, h: 150, collapsed: true },
  { id: "image", kind: "image", x: 0, y: 300, w: 220, h: 180, inputs: ["in:bytes"], outputs: ["out:bytes"] },
  { id: "table", kind: "table", x: 300, y: 300, w: 360, h: 230, inputs: ["rows:list"], outputs: ["kept:list", "dropped:list"] },
  { id: "table-collapsed", kind: "table", x: 700, y: 300, w: 360, h: 230, inputs: ["rows:list"], collapsed: true },
  { id: "dot", kind: "dot", x: 1100, y: 300, outputs: ["list"] },
  { id: "group", frame: true, x: 0, y: 600, w: 400, h: 200 },
  { id: "packed", frame: true, x: 500, y: 600, collapsed: true },
  { id: "member", x: 24, y: 46, parent: "packed", inputs: ["a:int"], outputs: ["x:int"] },
];

test("each kind of card's size and sockets, as React Flow is told them, are where the page lays them out", async () => {
  await loadGraph(
    page,
    { viewport: { x: 20, y: 20, zoom: 0.8 }, nodes: cards, wires: [["into", "io", 0, "member", 0], ["out", "member", 0, "dot", 0]] },
    cards.length - 1,
  );
  const shown = await page.evaluate((ids) => {
    const flow = window.harness.instance();
    const zoom = flow.getZoom();
    const round = (value) => Math.round(value * 10) / 10;
    return ids.map((id) => {
      const node = document.querySelector(`.react-flow__node[data-id="${id}"]`);
      const given = flow.getNode(id);
      const at = node.getBoundingClientRect();
      return {
        id,
        told: {
          size: given.measured ? [given.measured.width, given.measured.height] : null,
          sockets: (given.handles ?? null) && given.handles.map((handle) => [handle.id, ...[handle.x, handle.y, handle.width, handle.height].map(round)]).sort(),
        },
        page: {
          size: [at.width / zoom, at.height / zoom].map(Math.round),
          sockets: [...node.querySelectorAll(".node-socket")]
            .map((socket) => {
              const rect = socket.getBoundingClientRect();
              return [socket.dataset.handleid, ...[(rect.left - at.left) / zoom, (rect.top - at.top) / zoom, rect.width / zoom, rect.height / zoom].map(round)];
            })
            .sort(),
        },
      };
    });
  }, cards.filter((card) => card.parent === undefined).map((card) => card.id));
  for (const card of shown) assert.deepEqual(card.told, card.page, card.id);
});
