// The grids of cards the tests of a large canvas zoomed out open.
import { port, task } from "./media-lib.mjs";

// A canvas view of this many nodes draws its cards as shapes zoomed out, and
// keeps doing so until it holds fewer than `shapesLeave` (frontend/src/canvas/farShapes.ts).
export const shapesEnter = 1000;
export const shapesLeave = 750;

/**
 * A grid of cards, every second one wired to the next (wire w1 from n0 to
 * n1, w3 from n2 to n3…) in the style given (or the styles given in turn), `across` cards a row, each
 * card's ports named after it ("in 7", "out 7").
 */
export function gridProject(count, across, arrow = "forward") {
  const arrows = [arrow].flat();
  const nodes = [];
  const edges = [];
  for (let index = 0; index < count; index += 1) {
    const color = ["#6edec4", "#ee8ba4", "#7faaf5"][index % 3];
    const named = (side) => ({ ...port(`${side}${index}`), name: `${side} ${index}` });
    nodes.push(task(`n${index}`, { title: `Card ${index}`, color, inputs: [named("in")], outputs: [named("out")] }, { x: (index % across) * 320, y: Math.floor(index / across) * 220 }));
    if (index % 2 === 1) edges.push({ id: `w${index}`, source: `n${index - 1}`, sourceHandle: `out${index - 1}`, target: `n${index}`, targetHandle: `in${index}`, arrow: arrows[((index - 1) / 2) % arrows.length] });
  }
  return { nodes, edges };
}

/** A wireless Dot with its top left corner at (x, y). */
export const dotAt = (id, x, y) => task(id, { kind: "dot", inputs: [{ id: "in", name: "", type: "list" }], outputs: [{ id: "out", name: "", type: "list" }] }, { x, y });
