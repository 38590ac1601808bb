// Speed of automation batches on a generated project of 5,000 nodes: a batch
// of 1,000 actions against batches of 100 and 500 (the cost per action must
// stay flat), and graph.inspect of a flat 5,000-node canvas against
// JSON.stringify of the same graph.
//
//   node --expose-gc bench/automation-bench.mjs     (from the repository root)
//
// Targets: under 1 ms per action, growing linearly with the batch; inspect
// within 3x JSON.stringify.
import { loadFrontendModules } from "./lib/frontend-modules.mjs";
import { generateProject } from "./lib/generated-project.mjs";
import { median } from "./lib/timing.mjs";

const [{ parseProjectText }, { automationOperations, newAutomationState, runAutomationBatch }] = await loadFrontendModules(
  "/src/document/read.ts",
  "/src/automation/index.ts",
);

const { text, nodes } = generateProject(5000);
const project = parseProjectText(text);
const state = newAutomationState(project);
console.log(`project: ${nodes} nodes, ${(text.length / 1e6).toFixed(1)} MB`);

// node.create when that operation is registered; otherwise a viewport move,
// which also puts a new project in place with every action.
const creates = Object.hasOwn(automationOperations, "node.create");
const action = (index) => (creates ? { op: "node.create", id: `bench-${index}`, at: { x: index, y: index } } : { op: "view.pan", x: 1, y: 1 });
const batch = (count) => ({ actions: Array.from({ length: count }, (_, index) => action(index)) });

const rows = [];
for (const count of [100, 500, 1000]) {
  const plan = batch(count);
  const check = runAutomationBatch(state, plan);
  if (!check.reply.ok) throw new Error(JSON.stringify(check.reply).slice(0, 400));
  const ms = median(() => runAutomationBatch(state, plan), count >= 1000 ? 7 : 11);
  rows.push({ count, ms, perAction: ms / count });
}
for (const row of rows) {
  console.log(`batch of ${String(row.count).padStart(4)} ${creates ? "node.create" : "view.pan"}: ${row.ms.toFixed(1)} ms, ${row.perAction.toFixed(3)} ms per action`);
}
const [small, , large] = rows;
console.log(
  `per action at 1,000: ${large.perAction.toFixed(3)} ms (target: under 1 ms); 1,000 against 100: ${(large.ms / small.ms).toFixed(1)}x (linear: 10x)`,
);

// A flat canvas of 5,000 nodes in 50 frames, each node wired to the next.
const flat = { format: "vellicor", version: 1, name: "Flat", templates: [], nodes: [], edges: [] };
for (let frame = 0; frame < 50; frame += 1) {
  flat.nodes.push({ id: `f${frame}`, type: "frame", position: { x: frame * 400, y: 0 }, width: 300, height: 9000, data: { title: `F${frame}`, color: "#6edec4" } });
}
for (let index = 0; index < 4950; index += 1) {
  flat.nodes.push({
    id: `n${index}`,
    type: "task",
    parentId: `f${index % 50}`,
    position: { x: 24, y: 46 + Math.floor(index / 50) * 90 },
    data: { title: `Node ${index}`, glyph: "box", color: "#6edec4", collapsed: false, inputs: [{ id: "i", name: "in", type: "int" }], outputs: [{ id: "o", name: "out", type: index % 3 ? "int" : "float" }] },
  });
  if (index > 0) flat.edges.push({ id: `w${index}`, source: `n${index - 1}`, sourceHandle: "o", target: `n${index}`, targetHandle: "i" });
}
const flatProject = parseProjectText(JSON.stringify(flat));
const flatState = newAutomationState(flatProject);
const inspect = { actions: [{ op: "graph.inspect" }] };
const inspected = runAutomationBatch(flatState, inspect);
if (!inspected.reply.ok) throw new Error(JSON.stringify(inspected.reply).slice(0, 400));
const graph = { nodes: flatProject.nodes, edges: flatProject.edges };
const inspectMs = median(() => runAutomationBatch(flatState, inspect), 11);
const stringifyMs = median(() => JSON.stringify(graph), 11);
console.log(
  `graph.inspect of ${flatProject.nodes.length} nodes and ${flatProject.edges.length} wires: ${inspectMs.toFixed(1)} ms; JSON.stringify of the graph: ${stringifyMs.toFixed(1)} ms; ratio ${(inspectMs / stringifyMs).toFixed(2)}x (target: within 3x)`,
);
