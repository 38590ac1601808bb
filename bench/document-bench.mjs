// Load and write speed of project documents against the platform's own JSON
// parser and writer on the same text, for generated projects of 1,000, 5,000
// and 20,000 nodes (frames, packed nodes three levels deep, tables, presets).
//
//   node --expose-gc bench/document-bench.mjs     (from the repository root)
//
// With --expose-gc the heap is collected before every timed run, so each
// figure measures the work itself rather than garbage left by earlier runs.
//
// Targets: loading within 5x JSON.parse, writing within 5x JSON.stringify,
// and the 20,000-node times at most 25x the 1,000-node ones.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const frontend = fileURLToPath(new URL("../frontend/", import.meta.url));
const require = createRequire(import.meta.url);
const { createServer } = await import(require.resolve("vite", { paths: [frontend] }));

const server = await createServer({
  root: frontend,
  configFile: false,
  logLevel: "error",
  appType: "custom",
  server: { middlewareMode: true, hmr: false, watch: null },
  optimizeDeps: { noDiscovery: true, include: [] },
});
const load = (path) => server.ssrLoadModule(path);
const { parseProjectText } = await load("/src/document/read.ts");
const { serializeProject } = await load("/src/document/write.ts");
const { checkProjectBeforeSave } = await load("/src/document/saveCheck.ts");
await server.close();

const palette = ["#6edec4", "#7faaf5", "#ae96f7", "#ee8ba4", "#eeb76b", "#9ba9bf"];
const port = (id, name, type) => ({ id, name, type });

function templateDefinition(index) {
  return {
    format: "vellicor-node",
    version: 1,
    title: `Preset ${index}`,
    kind: "io",
    color: palette[index % palette.length],
    opacity: 1,
    glyph: "filter",
    inputs: [port("rows", "Records", "list"), port("limit", "Limit", "int")],
    outputs: [port("result", "Result", "list")],
  };
}

/** A generated project with about `target` nodes in all (inner canvases included). */
function generateProject(target) {
  let count = 0;
  const templates = Array.from({ length: 20 }, (_, index) => ({ ...templateDefinition(index), id: `template-${index}`, groupId: "library-1" }));

  const ioNode = (id, position, parentId, index) => {
    count += 1;
    const preset = index % 3 === 0 ? templates[index % templates.length] : undefined;
    const data = preset
      ? { ...templateDefinition(index % templates.length), collapsed: false, templateId: preset.id }
      : { ...templateDefinition(index), title: `Step ${index}`, note: `Node ${index} of the generated project`, collapsed: index % 7 === 0 };
    return { id, type: "task", position, ...(parentId ? { parentId } : {}), data };
  };
  const tableNode = (id, position, parentId) => {
    count += 1;
    const cells = [["name", "value", "unit"], ["a", "1", "m"], ["b", "2", "s"]];
    return {
      id, type: "task", position, ...(parentId ? { parentId } : {}),
      data: { format: "vellicor-node", version: 1, title: "Table", kind: "table", table: { showTitle: true, rows: 3, columns: 3, rowHeights: [], columnWidths: [120], cells }, tableSize: { width: 344, height: 212 }, color: "#6edec4", opacity: 1, glyph: "table", inputs: [port("table-in", "Records", "list")], outputs: [port("table-out", "Records", "list")], collapsed: false },
    };
  };
  const interfaceNode = (id, boundary, ports) => {
    count += 1;
    return { id, type: "task", position: { x: boundary === "input" ? 0 : 900, y: 150 }, data: { format: "vellicor-node", version: 1, title: boundary === "input" ? "Input" : "Output", kind: "io", color: boundary === "input" ? palette[1] : palette[3], opacity: 1, glyph: boundary === "input" ? "inlet" : "outlet", inputs: boundary === "input" ? [] : ports, outputs: boundary === "input" ? ports : [], collapsed: false, boundary } };
  };
  const wire = (id, source, sourceHandle, target, targetHandle) => ({ id, source, target, sourceHandle, targetHandle, arrow: "forward" });

  /** A packed node whose inside holds three steps and, above the last level, another packed node. */
  const packedNode = (id, position, parentId, depth) => {
    count += 1;
    const inputs = [port("in", "Records", "list")];
    const outputs = [port("out", "Result", "list")];
    const nodes = [interfaceNode("inlet", "input", inputs), interfaceNode("outlet", "output", outputs)];
    for (let step = 0; step < 3; step += 1) nodes.push(ioNode(`step-${step}`, { x: 200 + step * 250, y: 100 }, undefined, step + 1));
    const edges = [wire("w-in", "inlet", "in", "step-0", "rows"), wire("w-0", "step-0", "result", "step-1", "rows"), wire("w-1", "step-1", "result", "step-2", "rows"), wire("w-out", "step-2", "result", "outlet", "out")];
    if (depth > 1) nodes.push(packedNode("inner", { x: 400, y: 300 }, undefined, depth - 1));
    return {
      id, type: "task", position, ...(parentId ? { parentId } : {}),
      data: { format: "vellicor-node", version: 1, title: `Packed ${id}`, kind: "io", color: palette[2], opacity: 1, glyph: "package", inputs, outputs, subgraph: { title: `Inside ${id}`, nodes, edges }, collapsed: false },
    };
  };

  const nodes = [];
  const edges = [];
  let previous;
  let index = 0;
  for (let block = 0; count < target; block += 1) {
    const frameId = `group-${block}`;
    nodes.push({ id: frameId, type: "frame", position: { x: (block % 20) * 1400, y: Math.floor(block / 20) * 900 }, width: 1300, height: 800, data: { title: `Group ${block}`, color: palette[block % palette.length], opacity: 1, collapsed: false, manualSize: false } });
    count += 1;
    for (let slot = 0; slot < 12 && count < target; slot += 1, index += 1) {
      const id = `node-${index}`;
      const position = { x: 24 + (slot % 4) * 300, y: 46 + Math.floor(slot / 4) * 220 };
      let node;
      if (slot === 5 && block % 2 === 0) node = packedNode(id, position, frameId, 3);
      else if (slot === 9) node = tableNode(id, position, frameId);
      else node = ioNode(id, position, frameId, index);
      nodes.push(node);
      const inputPort = node.data.kind === "table" ? "table-in" : node.data.subgraph ? "in" : "rows";
      const outputPort = node.data.kind === "table" ? "table-out" : node.data.subgraph ? "out" : "result";
      if (previous) edges.push(wire(`link-${index}`, previous.id, previous.output, id, inputPort));
      previous = { id, output: outputPort };
    }
  }
  const project = {
    format: "vellicor", version: 1, name: `Generated ${target}`, nodes, edges, viewport: { x: 0, y: 0, zoom: 0.5 },
    templates, libraryGroups: [{ id: "library-1", title: "Presets", path: "Presets" }], customColors: ["#123456"], canvases: [],
  };
  return { text: JSON.stringify(project, null, 2), nodes: count };
}

/** The median time of `repeat` runs, in milliseconds; results are dropped before the next run. */
function median(run, repeat) {
  const times = [];
  for (let round = 0; round < repeat; round += 1) {
    globalThis.gc?.();
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

const sizes = [1000, 5000, 20000];
const rows = [];
for (const size of sizes) {
  let { text, nodes } = generateProject(size);
  const repeat = size >= 20000 ? 9 : 15;
  for (let warm = 0; warm < 3; warm += 1) serializeProject(parseProjectText(text), true);
  let value = JSON.parse(text);
  let project = parseProjectText(text);
  const row = {
    size,
    nodes,
    megabytes: text.length / 1e6,
    jsonParse: median(() => JSON.parse(text), repeat),
    loadProject: median(() => parseProjectText(text), repeat),
    jsonPretty: median(() => JSON.stringify(value, null, 2), repeat),
    writePretty: median(() => serializeProject(project, true), repeat),
    jsonCompact: median(() => JSON.stringify(value), repeat),
    writeCompact: median(() => serializeProject(project), repeat),
    saveCheck: median(() => checkProjectBeforeSave(project), Math.max(3, repeat >> 1)),
  };
  rows.push(row);
  // Nothing of this size stays reachable while the next one is measured.
  text = value = project = undefined;
}

const f = (ms) => ms.toFixed(1).padStart(8);
const r = (a, b) => (a / b).toFixed(2).padStart(6) + "x";
console.log("nodes   text MB | JSON.parse  loadProject  ratio | stringify(2) serialize(pretty) ratio | stringify  serialize(draft) ratio | save check");
for (const row of rows) {
  console.log(
    `${String(row.nodes).padStart(6)} ${row.megabytes.toFixed(2).padStart(8)} |` +
      `${f(row.jsonParse)} ${f(row.loadProject)}    ${r(row.loadProject, row.jsonParse)} |` +
      `${f(row.jsonPretty)} ${f(row.writePretty)}         ${r(row.writePretty, row.jsonPretty)} |` +
      `${f(row.jsonCompact)} ${f(row.writeCompact)}         ${r(row.writeCompact, row.jsonCompact)} |` +
      `${f(row.saveCheck)}`,
  );
}
const first = rows[0];
const last = rows[rows.length - 1];
const growth = (key) => r(last[key], first[key]);
console.log(`growth from ${first.nodes} to ${last.nodes} nodes (target at most 25x; the platform's own JSON functions in brackets):`);
console.log(`  loadProject ${growth("loadProject")} (JSON.parse ${growth("jsonParse")})`);
console.log(`  serializeProject pretty ${growth("writePretty")} (JSON.stringify ${growth("jsonPretty")}), draft ${growth("writeCompact")} (JSON.stringify ${growth("jsonCompact")})`);
const perNode = (row, key) => ((row[key] * 1000) / row.nodes).toFixed(1);
console.log(`  microseconds per node, loadProject: ${rows.map((row) => perNode(row, "loadProject")).join(" / ")}; serializeProject pretty: ${rows.map((row) => perNode(row, "writePretty")).join(" / ")}`);
console.log("targets: loadProject within 5x JSON.parse; serializeProject within 5x JSON.stringify (times are medians in ms)");
