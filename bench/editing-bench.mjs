// Speed of recorded edits on generated projects of 5,000 and 20,000 nodes
// (frames, presets, tables, packed nodes three levels deep): the median and
// 95th percentile of 200 edits of each kind (move a node, connect a wire,
// rename a port, pack three nodes, paste three nodes), each applied through
// `updateAtLocation` and recorded with `recordHistory`, on the main canvas and
// on a canvas three packed nodes deep; and the memory that 100 recorded steps
// hold against the memory of one project.
//
//   node --expose-gc bench/editing-bench.mjs     (from the repository root)
//
// Targets: median below 2 ms and 95th percentile below 8 ms at 5,000 nodes;
// growth no worse than linear in the edited canvas; 100 steps of history
// below twice one project's memory.
import { loadFrontendModules } from "./lib/frontend-modules.mjs";
import { generateProject } from "./lib/generated-project.mjs";

const [model] = await loadFrontendModules("/src/document/index.ts");
const {
  applyPaste,
  connectWire,
  createClipboard,
  createHistory,
  editPort,
  fitFrames,
  graphAtLocation,
  moveNodes,
  packSelectedNodes,
  parseProjectText,
  pasteDisplacement,
  recordHistory,
  setSelection,
  updateAtLocation,
} = model;

const edits = 200;
const kinds = ["move", "connect", "rename", "pack", "paste"];

/** The ids that the edits of one location work on. */
function targetsAt(project, location) {
  const graph = graphAtLocation(project, location);
  const tasks = graph.nodes.filter((node) => node.type === "task");
  const io = tasks.filter((node) => node.data.kind === "io" && !node.data.subgraph && !node.data.boundary).map((node) => node.id);
  const sources = tasks.filter((node) => node.data.kind === "io" && !node.data.subgraph && node.data.boundary !== "output");
  // Groups of three nodes of one frame (or the three steps of an inner canvas).
  const triples = [];
  const byParent = new Map();
  for (const node of tasks) {
    if (node.data.boundary) continue;
    const key = node.parentId ?? "";
    const list = byParent.get(key) ?? [];
    list.push(node.id);
    byParent.set(key, list);
  }
  for (const list of byParent.values()) for (let index = 0; index + 3 <= list.length; index += 3) triples.push(list.slice(index, index + 3));
  return { io, sources: sources.map((node) => ({ id: node.id, port: node.data.boundary === "input" ? node.data.outputs[0].id : "result" })), triples };
}

/** The edit of the given kind and number at the location; `state` carries a copy payload for pastes. */
function makeEdit(kind, index, location, targets, state) {
  const { io, sources, triples } = targets;
  switch (kind) {
    case "move":
      return (project) => updateAtLocation(project, location, (graph) => moveNodes(graph, [io[index % io.length]], { x: index % 2 ? -5 : 5, y: 3 }, true));
    case "connect": {
      const target = io[index % io.length];
      const candidates = sources.filter((source) => source.id !== target);
      const source = candidates[(Math.floor(index / io.length) + index) % candidates.length];
      const wire = { id: `bench-link-${index}`, source: source.id, sourceHandle: source.port, target, targetHandle: "limit", arrow: "forward" };
      return (project) => updateAtLocation(project, location, (graph) => connectWire(graph, wire));
    }
    case "rename":
      return (project) => updateAtLocation(project, location, (graph) => editPort(graph, io[index % io.length], "inputs", "limit", { name: `Limit ${index}` }));
    case "pack":
      // The three nodes are selected beforehand: selecting is not an edit of its own.
      return (project) => updateAtLocation(project, location, (graph) => packSelectedNodes(graph, `bench-packed-${index}`));
    case "paste":
      return (project) => {
        const payload = { ...state.payload, pasteCount: index };
        return applyPaste(project, location, payload, pasteDisplacement(project, location, payload, { x: 400, y: 300 }));
      };
  }
}

/** The project with one group of three nodes selected, for packing them. */
const selectTriple = (project, location, targets, index) =>
  updateAtLocation(project, location, (graph) => setSelection(graph, targets.triples[index % targets.triples.length], []));

/**
 * Pack edits start from the base project each time, with their three nodes
 * selected (the same nodes cannot be packed twice); the other edits follow
 * on from each other.
 */
function runSeries(base, location, kind, count, state) {
  const targets = targetsAt(base, location);
  let project = base;
  let history = createHistory();
  const times = [];
  let changed = 0;
  for (let index = 0; index < count; index += 1) {
    const edit = makeEdit(kind, index, location, targets, state);
    if (kind === "pack") project = selectTriple(base, location, targets, index);
    const start = performance.now();
    const next = edit(project);
    if (next !== project) history = recordHistory(history, project);
    times.push(performance.now() - start);
    if (next !== project) changed += 1;
    if (kind !== "pack") project = next;
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)], changed };
}

function copyPayload(project, location, targets) {
  const selected = updateAtLocation(project, location, (graph) => setSelection(graph, targets.triples[0], []));
  return { payload: createClipboard(selected, graphAtLocation(selected, location), location, false) };
}

function deepLocation(project) {
  const packed = project.nodes.find((node) => node.type === "task" && node.data.subgraph);
  return { path: [packed.id, "inner", "inner"] };
}

const heap = () => {
  globalThis.gc?.();
  globalThis.gc?.();
  return process.memoryUsage().heapUsed;
};

const sizes = [5000, 20000];
const rows = [];
const memory = [];
for (const size of sizes) {
  const { text, nodes } = generateProject(size);
  const before = heap();
  // The generated frames are larger than their members: the first edit of a
  // session fits them all once, so the measured project starts fitted.
  let base = updateAtLocation(parseProjectText(text), { path: [] }, (graph) => ({ nodes: fitFrames(graph.nodes) }));
  const projectBytes = heap() - before;
  const locations = [
    ["main canvas", { path: [] }],
    ["3 levels deep", deepLocation(base)],
  ];
  for (const [where, location] of locations) {
    const state = copyPayload(base, location, targetsAt(base, location));
    for (const kind of kinds) runSeries(base, location, kind, 20, state); // warm-up
    for (const kind of kinds) {
      heap();
      const result = runSeries(base, location, kind, edits, state);
      rows.push({ size, nodes, where, kind, ...result, edited: graphAtLocation(base, location).nodes.length });
    }
  }

  // 100 recorded steps of every kind in turn, on both locations, against one project.
  const start = heap();
  let project = base;
  let history = createHistory();
  const series = locations.flatMap(([, location]) => {
    const targets = targetsAt(base, location);
    const state = copyPayload(base, location, targets);
    return kinds.filter((kind) => kind !== "pack" || location.path.length === 0).map((kind) => ({ kind, location, targets, state }));
  });
  // Edits that change nothing (a wire that exists already) record nothing; go on until 100 are recorded.
  for (let step = 0; history.undo.length < 100 && step < 1000; step += 1) {
    const { kind, location, targets, state } = series[step % series.length];
    if (kind === "pack") project = selectTriple(project, location, targets, 1000 + step);
    const next = makeEdit(kind, 1000 + step, location, targets, state)(project);
    if (next !== project) history = recordHistory(history, project);
    project = next;
  }
  const held = heap() - start;
  memory.push({ size, nodes, projectBytes, held, steps: history.undo.length });
  base = project = history = undefined;
}

const ms = (value) => value.toFixed(3).padStart(8);
console.log("nodes  location       edited canvas | kind      median ms   p95 ms  changed");
for (const row of rows) {
  console.log(
    `${String(row.nodes).padStart(6)} ${row.where.padEnd(14)} ${String(row.edited).padStart(6)} nodes | ${row.kind.padEnd(8)} ${ms(row.median)} ${ms(row.p95)}  ${row.changed}/${edits}`,
  );
}
const at = (size, where, kind) => rows.find((row) => row.size === size && row.where === where && row.kind === kind);
console.log(`growth from ${sizes[0]} to ${sizes[1]} nodes (the main canvas grows ${(at(sizes[1], "main canvas", "move").edited / at(sizes[0], "main canvas", "move").edited).toFixed(2)}x), medians:`);
for (const where of ["main canvas", "3 levels deep"]) {
  console.log(`  ${where}: ` + kinds.map((kind) => `${kind} ${(at(sizes[1], where, kind).median / at(sizes[0], where, kind).median).toFixed(2)}x`).join(", "));
}
const mb = (bytes) => (bytes / 1e6).toFixed(2);
for (const entry of memory) {
  console.log(
    `memory at ${entry.nodes} nodes: one project ${mb(entry.projectBytes)} MB; ${entry.steps} recorded steps hold ${mb(entry.held)} MB more (${(entry.held / entry.projectBytes).toFixed(2)}x one project)`,
  );
}
const worst = rows.filter((row) => row.size === sizes[0]);
console.log(
  `targets at ${sizes[0]} nodes: median below 2 ms (worst ${Math.max(...worst.map((row) => row.median)).toFixed(3)}), p95 below 8 ms (worst ${Math.max(...worst.map((row) => row.p95)).toFixed(3)}); history below 2x one project`,
);
