// A generated graph for measuring: io nodes in a grid, wires between
// neighbours, and frames around runs of five nodes in a row. The plain
// React Flow page uses the same layout with default nodes.

export interface GeneratedLayout {
  /** Absolute positions of the nodes, in order. */
  nodes: { id: string; x: number; y: number; frame?: number }[];
  /** Frames: their members are the nodes whose `frame` is the frame's index. */
  frames: { id: string; x: number; y: number }[];
  /** [source index, target index, target input 0 or 1]. */
  wires: [number, number, number][];
}

const spacingX = 300;
const spacingY = 170;

export function generateLayout(count: number, wireCount: number, frameCount: number): GeneratedLayout {
  const columns = Math.max(1, Math.ceil(Math.sqrt(count * 1.2)));
  const nodes = Array.from({ length: count }, (_, index) => ({
    id: `n${index}`,
    x: (index % columns) * spacingX,
    y: Math.floor(index / columns) * spacingY,
  })) as GeneratedLayout["nodes"];
  const frames: GeneratedLayout["frames"] = [];
  // Frames take runs of five nodes at the start of every other row.
  for (let row = 0; frames.length < frameCount && row * columns < count; row += 2) {
    for (let start = row * columns; frames.length < frameCount && start + 5 <= Math.min(count, (row + 1) * columns); start += 10) {
      const index = frames.length;
      frames.push({ id: `g${index}`, x: nodes[start].x - 24, y: nodes[start].y - 46 });
      for (let member = start; member < start + 5; member += 1) nodes[member].frame = index;
    }
  }
  const wires: GeneratedLayout["wires"] = [];
  for (let index = 0; index < count - 1 && wires.length < wireCount; index += 1) {
    if ((index + 1) % columns !== 0) wires.push([index, index + 1, 0]);
    if (wires.length < wireCount && index + columns < count && index % 2 === 0) wires.push([index, index + columns, 1]);
  }
  return { nodes, frames, wires: wires.slice(0, wireCount) };
}
