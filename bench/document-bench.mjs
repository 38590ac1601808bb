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
import { loadFrontendModules } from "./lib/frontend-modules.mjs";
import { generateProject } from "./lib/generated-project.mjs";
import { median, medianAsync } from "./lib/timing.mjs";

const [{ parseProjectText }, { serializeProject }, { checkProjectBeforeSave }] = await loadFrontendModules(
  "/src/document/read.ts",
  "/src/document/write.ts",
  "/src/document/saveCheck.ts",
);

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
    saveCheck: await medianAsync(() => checkProjectBeforeSave(project), Math.max(3, repeat >> 1)),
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
