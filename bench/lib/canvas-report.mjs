// The shared half of the canvas benchmarks: the command line (sizes and
// --rounds=N), the rounds of both pages measured in turn, and the table of
// medians with the canvas's figures as ratios to plain React Flow's.

/**
 * Node counts (2,000 and 5,000 unless given), rounds (3 unless given), the
 * zooms the drag runs at (0.5 unless given, e.g. --zoom=0.5,0.12) and
 * whether the canvas is measured against itself drawn both ways
 * (`--drawing`, see `compareDrawings`) from the arguments.
 */
export function benchArguments(args) {
  const option = (name) => args.find((arg) => arg.startsWith(`--${name}=`))?.slice(name.length + 3);
  const rounds = option("rounds") ? Math.max(1, Number(option("rounds")) || 1) : 3;
  const zooms = (option("zoom") ?? "0.5").split(",").map(Number).filter((value) => value > 0);
  const sizes = args.filter((arg) => !arg.startsWith("--")).map(Number).filter((value) => value > 0);
  return { counts: sizes.length > 0 ? sizes : [2000, 5000], rounds, zooms: zooms.length > 0 ? zooms : [0.5], drawing: args.includes("--drawing") };
}

const figures = ["mount", "step", "fps", "longest", "renders"];

/**
 * The pages measured, in turn: "canvas", "bare" (plain React Flow, the peer
 * the targets name), "layers" (plain React Flow with the background and
 * minimap that the canvas must show) and "features" (plain React Flow with
 * those layers and what the canvas's graph asks of React Flow itself: frames
 * as parent nodes, named sockets, the canvas's levels in "manual" z-order).
 */
export const pageKinds = ["canvas", "bare", "layers", "features"];

/**
 * The canvas drawn the two ways a large canvas can be drawn zoomed out below
 * 30 %: "full" (every card and wire in the view in the page) and "shapes"
 * (cards, frames and wires as shapes on one drawing layer), whatever its size.
 */
export const drawingKinds = ["full", "shapes"];

/** Whether a kind's page is the canvas (as it is, or drawn one way). */
export const isCanvasPage = (kind) => kind === "canvas" || drawingKinds.includes(kind);

/** The address (path and query) of a kind's page on the generated graph. */
export function pageAddress(kind, { count, wires, frames, zoom = 0.5 }) {
  const query = `nodes=${count}&wires=${wires}&frames=${frames}&zoom=${zoom}`;
  if (kind === "canvas") return `/canvas.html?fixture=generated&${query}`;
  if (drawingKinds.includes(kind)) return `/canvas.html?fixture=generated&${query}&drawing=${kind}`;
  return `/bare-flow.html?${query}${kind === "bare" ? "" : `&${kind}`}`;
}

/** The generated nodes of a kind's page (frames are nodes too on the canvas and with features). */
export const generatedNodeSelector = (kind) => (isCanvasPage(kind) ? ".react-flow__node-task" : kind === "features" ? ".react-flow__node-io" : ".react-flow__node");

/**
 * Runs in the page: the client point a little inside the top left corner of
 * the node's heading, from its place and the view's transform (zoomed out,
 * the canvas gives a card its element once the pointer comes near it).
 */
export function headingPoint(id) {
  const place = (element) => (/translate\(([-\d.e]+)px, ?([-\d.e]+)px\)(?: scale\(([-\d.e]+)\))?/.exec(element.style.transform) ?? []).slice(1).map(Number);
  const [x, y] = place(document.querySelector(`.react-flow__node[data-id="${id}"]`));
  const [tx, ty, zoom] = place(document.querySelector(".react-flow__viewport"));
  const pane = document.querySelector(".react-flow").getBoundingClientRect();
  return { x: pane.left + tx + (x + 24) * zoom, y: pane.top + ty + (y + 12) * zoom };
}

/**
 * The figures of one drag: the time of each step, the card renders counted
 * over the drag (undefined where none were counted) and the mount time.
 */
export function dragFigures({ mount, times, renders }) {
  const total = times.reduce((sum, time) => sum + time, 0);
  return {
    mount,
    step: total / times.length,
    fps: (times.length * 1000) / total,
    longest: Math.max(...times),
    renders: renders === undefined || renders === null ? undefined : renders / times.length,
  };
}

function median(values) {
  const defined = values.filter((value) => value !== undefined && value !== null).sort((a, b) => a - b);
  if (defined.length === 0) return undefined;
  const middle = Math.floor(defined.length / 2);
  return defined.length % 2 === 1 ? defined[middle] : (defined[middle - 1] + defined[middle]) / 2;
}

const medians = (results) => Object.fromEntries(figures.map((key) => [key, median(results.map((result) => result[key]))]));
const format = (value, digits = 0) => (value === undefined ? "-" : value.toFixed(digits));

/**
 * Measures the pages of `pageKinds` in turn, `rounds` times for each count
 * and zoom, with `measure(kind, count, zoom)`, and prints the medians.
 */
export async function compareRounds({ title, counts, zooms = [0.5], rounds, measure }) {
  console.log(`${title}, median of ${rounds} round${rounds === 1 ? "" : "s"}`);
  console.log("plain: React Flow with default nodes; +layers: the same with React Flow's background and minimap;");
  console.log("+features: +layers with frames as parent nodes, named sockets and the canvas's levels in manual z-order");
  const kinds = pageKinds;
  for (const count of counts) for (const zoom of zooms) {
    const results = Object.fromEntries(kinds.map((kind) => [kind, []]));
    for (let round = 0; round < rounds; round += 1) {
      for (const kind of kinds) results[kind].push(await measure(kind, count, zoom));
    }
    const { canvas, bare, layers, features } = Object.fromEntries(kinds.map((kind) => [kind, medians(results[kind])]));
    console.log(`\n${`${count} nodes, zoom ${zoom}`.padEnd(20)}  canvas      plain   ratio    +layers   ratio  +features   ratio`);
    const row = (key, label, digits = 0, better = "lower") => {
      const ratio = (peer) => (better === "lower" ? canvas[key] / peer[key] : peer[key] / canvas[key]).toFixed(2).padStart(7);
      console.log(`${label.padEnd(20)}${format(canvas[key], digits).padStart(8)} ${format(bare[key], digits).padStart(10)} ${ratio(bare)} ${format(layers[key], digits).padStart(10)} ${ratio(layers)} ${format(features[key], digits).padStart(10)} ${ratio(features)}`);
    };
    row("mount", "mount (ms)");
    row("step", "drag step (ms)", 1);
    row("fps", "steps per second", 1, "higher");
    row("longest", "longest step (ms)");
    const renders = canvas.renders === undefined ? "- (this build does not count them)" : format(canvas.renders, 2).padStart(8);
    console.log(`${"card renders/step".padEnd(20)}${renders}`);
  }
}

/**
 * Measures the canvas drawn in full and as shapes (`drawingKinds`) in turn,
 * `rounds` times for each count and zoom, with `measure(kind, count, zoom)`,
 * and prints the medians with the full drawing's cost over the shapes'.
 */
export async function compareDrawings({ title, counts, zooms, rounds, measure }) {
  console.log(`${title}, median of ${rounds} round${rounds === 1 ? "" : "s"}`);
  console.log("full: every card and wire in the view drawn in the page; shapes: drawn as shapes on one layer; ratio: full over shapes");
  console.log(`\n${"nodes, zoom".padEnd(20)}${"step full".padStart(10)}${"shapes".padStart(8)}${"ratio".padStart(7)}${"longest full".padStart(14)}${"shapes".padStart(8)}${"ratio".padStart(7)}`);
  for (const count of counts) for (const zoom of zooms) {
    const results = Object.fromEntries(drawingKinds.map((kind) => [kind, []]));
    for (let round = 0; round < rounds; round += 1) {
      for (const kind of drawingKinds) results[kind].push(await measure(kind, count, zoom));
    }
    const { full, shapes } = Object.fromEntries(drawingKinds.map((kind) => [kind, medians(results[kind])]));
    const cell = (value, width, digits = 1) => format(value, digits).padStart(width);
    console.log(
      `${`${count}, ${zoom}`.padEnd(20)}${cell(full.step, 10)}${cell(shapes.step, 8)}${cell(full.step / shapes.step, 7, 2)}` +
        `${cell(full.longest, 14, 0)}${cell(shapes.longest, 8, 0)}${cell(full.longest / shapes.longest, 7, 2)}`,
    );
  }
}
