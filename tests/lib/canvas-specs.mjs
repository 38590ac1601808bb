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

