// Graphs in the compact form of the canvas test page
// (frontend/test-pages/canvas/fixtures.ts) that the browser tests and the
// desktop tests load alike, with where their wires run in flow units.

/** An io card with one input and one output; its wire to a card level with it runs along flow y 67, from 231 right of its left edge to 7 left of the next card's. */
export const io = (id, x, y) => ({ id, x, y, inputs: ["in:int"], outputs: ["out:int"] });

/** A canvas view of this many nodes draws its cards and wires as shapes below 30 % (frontend/src/canvas/farShapes.ts). */
export const shapesFrom = 1000;

/**
 * A grid of `count` io cards, 20 a row, 320 by 220 units apart, every second
 * one wired to the next (w1 from n0 to n1, w3 from n2 to n3…), in the arrow
 * style given.
 */
export function wiredGrid(count, arrow) {
  const nodes = Array.from({ length: count }, (_, index) => io(`n${index}`, (index % 20) * 320, Math.floor(index / 20) * 220));
  const wires = [];
  for (let index = 1; index < count; index += 2) wires.push([`w${index}`, `n${index - 1}`, 0, `n${index}`, 0, ...(arrow ? [arrow] : [])]);
  return { nodes, wires };
}

/** The middle of the grid's wire w<index>, straight between its cards (between its lanes for a two-lane style). */
export const gridWireMiddle = (index) => ({ x: ((index - 1) % 20) * 320 + 272, y: Math.floor((index - 1) / 20) * 220 + 67 });

/**
 * A grid of `count` cards and, right of it, a wire `long` from card `a` down
 * to card `b` that crosses the heading (its top 37 units) of the empty group
 * `g` at the wire's middle, `crossing`; `heading` is a point on the heading
 * far from the wire. No card lies over the group.
 */
export function wireOverHeading(count) {
  const grid = wiredGrid(count);
  return {
    spec: {
      nodes: [...grid.nodes, io("a", 6720, 0), io("b", 7520, 400), { id: "g", frame: true, x: 6800, y: 248, w: 880, h: 100, title: "Group" }],
      wires: [...grid.wires, ["long", "a", 0, "b", 0]],
      fit: false,
    },
    // Halfway between a's output (6951, 67) and b's input (7513, 467).
    crossing: { x: 7232, y: 267 },
    heading: { x: 6880, y: 266 },
  };
}
