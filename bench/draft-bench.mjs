// Cost of the draft write on the page's thread: `serializeProject` of the open
// project plus the localStorage write, for generated projects of 1,000, 5,000
// and 20,000 nodes, next to a plain JSON.stringify of the same project, and the
// cost of a repeated write that is skipped because nothing changed.
// It runs in this machine's Chromium (/usr/bin/chromium, or $CHROMIUM), where
// the storage write means something.
//
//   node bench/draft-bench.mjs     (from the repository root)
//
// Target: the whole draft write at 5,000 nodes under one frame (16 ms).
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { launch, serve } from "../tests/browser/lib.mjs";

const frontend = fileURLToPath(new URL("../frontend/", import.meta.url));
const require = createRequire(join(frontend, "package.json"));
const { build } = await import(require.resolve("vite", { paths: [frontend] }));

/** A generated project value with about `target` nodes in all (frames, packed nodes three deep, tables, presets). */
function generateProject(target) {
  const palette = ["#6edec4", "#7faaf5", "#ae96f7", "#ee8ba4", "#eeb76b", "#9ba9bf"];
  const port = (id, name, type) => ({ id, name, type });
  const definition = (index) => ({
    format: "vellicor-node", version: 1, title: `Preset ${index}`, kind: "io", color: palette[index % palette.length], opacity: 1, glyph: "filter",
    inputs: [port("rows", "Records", "list"), port("limit", "Limit", "int")], outputs: [port("result", "Result", "list")],
  });
  const templates = Array.from({ length: 20 }, (_, index) => ({ ...definition(index), id: `template-${index}`, groupId: "library-1" }));
  let count = 0;
  const wire = (id, source, sourceHandle, target, targetHandle) => ({ id, source, target, sourceHandle, targetHandle, arrow: "forward" });
  const placed = (id, position, parentId, data) => ({ id, type: "task", position, ...(parentId ? { parentId } : {}), data });
  const step = (id, position, parentId, index) => {
    count += 1;
    const data = index % 3 === 0
      ? { ...definition(index % 20), collapsed: false, templateId: `template-${index % 20}` }
      : { ...definition(index), title: `Step ${index}`, note: `Node ${index} of the generated project`, collapsed: index % 7 === 0 };
    return placed(id, position, parentId, data);
  };
  const table = (id, position, parentId) => {
    count += 1;
    return placed(id, position, parentId, {
      format: "vellicor-node", version: 1, title: "Table", kind: "table",
      table: { showTitle: true, rows: 3, columns: 3, rowHeights: [], columnWidths: [120], cells: [["name", "value", "unit"], ["a", "1", "m"], ["b", "2", "s"]] },
      tableSize: { width: 344, height: 212 }, color: "#6edec4", opacity: 1, glyph: "table",
      inputs: [port("table-in", "Records", "list")], outputs: [port("table-out", "Records", "list")], collapsed: false,
    });
  };
  const boundary = (id, side, ports) => {
    count += 1;
    return placed(id, { x: side === "input" ? 0 : 900, y: 150 }, undefined, {
      format: "vellicor-node", version: 1, title: side === "input" ? "Input" : "Output", kind: "io", color: palette[1], opacity: 1,
      glyph: side === "input" ? "inlet" : "outlet", inputs: side === "input" ? [] : ports, outputs: side === "input" ? ports : [], collapsed: false, boundary: side,
    });
  };
  const packed = (id, position, parentId, depth) => {
    count += 1;
    const inputs = [port("in", "Records", "list")];
    const outputs = [port("out", "Result", "list")];
    const nodes = [boundary("inlet", "input", inputs), boundary("outlet", "output", outputs)];
    for (let index = 0; index < 3; index += 1) nodes.push(step(`step-${index}`, { x: 200 + index * 250, y: 100 }, undefined, index + 1));
    const edges = [wire("w-in", "inlet", "in", "step-0", "rows"), wire("w-0", "step-0", "result", "step-1", "rows"), wire("w-1", "step-1", "result", "step-2", "rows"), wire("w-out", "step-2", "result", "outlet", "out")];
    if (depth > 1) nodes.push(packed("inner", { x: 400, y: 300 }, undefined, depth - 1));
    return placed(id, position, parentId, {
      format: "vellicor-node", version: 1, title: `Packed ${id}`, kind: "io", color: palette[2], opacity: 1, glyph: "package",
      inputs, outputs, subgraph: { title: `Inside ${id}`, nodes, edges }, collapsed: false,
    });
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
      const node = slot === 5 && block % 2 === 0 ? packed(id, position, frameId, 3) : slot === 9 ? table(id, position, frameId) : step(id, position, frameId, index);
      nodes.push(node);
      const input = node.data.kind === "table" ? "table-in" : node.data.subgraph ? "in" : "rows";
      const output = node.data.kind === "table" ? "table-out" : node.data.subgraph ? "out" : "result";
      if (previous) edges.push(wire(`link-${index}`, previous.id, previous.output, id, input));
      previous = { id, output };
    }
  }
  return {
    nodes: count,
    value: {
      format: "vellicor", version: 1, name: `Generated ${target}`, nodes, edges, viewport: { x: 0, y: 0, zoom: 0.5 },
      templates, libraryGroups: [{ id: "library-1", title: "Presets", path: "Presets" }], customColors: ["#123456"], canvases: [],
    },
  };
}

// The page: the real draft functions and a measuring loop, bundled by vite.
const entry = `
import { parseProjectText } from "/src/document/read.ts";
import { serializeProject } from "/src/document/write.ts";
import { writeWorkspaceDraft, workspaceDraftKey } from "/src/document/files/drafts.ts";
import { subscribeDraftProblems } from "/src/document/files/draftProblems.ts";

const generateProject = ${generateProject.toString()};
const problems = [];
subscribeDraftProblems((problem) => problems.push(problem.kind));

function median(run, repeat) {
  const times = [];
  for (let round = 0; round < repeat; round += 1) {
    const start = performance.now();
    run(round);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

window.measure = (size) => {
  const { nodes, value } = generateProject(size);
  const project = parseProjectText(JSON.stringify(value));
  const repeat = size >= 20000 ? 7 : 15;
  const contents = serializeProject(project);
  const envelopes = [true, false].map((dirty) => JSON.stringify({ dirty, contents }));
  localStorage.clear();
  let stored = true;
  const row = {
    nodes,
    draftMB: envelopes[0].length / 1e6,
    stringify: median(() => JSON.stringify(value), repeat),
    serialize: median(() => serializeProject(project), repeat),
    envelope: median(() => JSON.stringify({ dirty: true, contents }), repeat),
    setItem: median((round) => {
      try { localStorage.setItem(workspaceDraftKey, envelopes[round % 2]); } catch { stored = false; }
    }, repeat),
  };
  localStorage.clear();
  // Each round a new project object, as after an edit, so nothing is skipped.
  row.draftWrite = median((round) => writeWorkspaceDraft({ ...project }, round % 2 === 0), repeat);
  row.kept = localStorage.getItem(workspaceDraftKey) !== null;
  const same = { ...project };
  writeWorkspaceDraft(same, true);
  row.skipped = median(() => writeWorkspaceDraft(same, true), repeat);
  // A new object whose text is unchanged (a new selection): serialised, compared, not stored.
  row.sameText = median(() => writeWorkspaceDraft({ ...project }, true), repeat);
  row.stored = stored;
  row.problems = problems.splice(0).join(",");
  localStorage.clear();
  return row;
};
`;

const out = mkdtempSync(join(tmpdir(), "draft-bench-"));
let server;
let browser;
try {
  await build({
    root: frontend,
    configFile: false,
    logLevel: "error",
    plugins: [{
      name: "draft-bench-entry",
      resolveId: (id) => (id === "virtual:draft-bench" ? "\0draft-bench" : undefined),
      load: (id) => (id === "\0draft-bench" ? entry : undefined),
    }],
    build: { outDir: out, emptyOutDir: false, minify: true, rollupOptions: { input: "virtual:draft-bench", output: { entryFileNames: "bench.js", format: "es" } } },
  });
  writeFileSync(join(out, "index.html"), '<!doctype html><meta charset="utf-8"><title>draft bench</title><script type="module" src="./bench.js"></script>');
  server = await serve(out);
  browser = await launch();
  const page = await browser.newPage();
  await page.goto(server.url + "/index.html");
  await page.waitForFunction(() => typeof window.measure === "function");
  const version = browser.version();
  const rows = [];
  for (const size of [1000, 5000, 20000]) rows.push(await page.evaluate((n) => window.measure(n), size));

  const f = (ms) => ms.toFixed(1).padStart(8);
  console.log(`Chromium ${version}; medians in ms`);
  console.log(" nodes  draft MB | JSON.stringify serialize envelope  setItem | draft write  vs stringify | same text  unchanged | stored");
  for (const row of rows) {
    console.log(
      `${String(row.nodes).padStart(6)} ${row.draftMB.toFixed(2).padStart(8)} |` +
        `${f(row.stringify)}      ${f(row.serialize)} ${f(row.envelope)} ${f(row.setItem)} |` +
        `${f(row.draftWrite)}   ${(row.draftWrite / row.stringify).toFixed(2).padStart(6)}x    |` +
        `${f(row.sameText)} ${f(row.skipped)}  | ${row.stored && row.kept ? "yes" : "no (" + (row.problems || "quota") + ")"}`,
    );
  }
  console.log("draft write = serialize + envelope + storage write; same text = a new project object whose text did not change;");
  console.log("unchanged = the same project object and dirty flag again (skipped). A draft over the storage quota is not stored.");
  const five = rows.find((row) => row.nodes >= 5000 && row.nodes < 20000);
  console.log(`target: draft write at ${five.nodes} nodes under 16 ms: ${five.draftWrite.toFixed(1)} ms (${five.draftWrite < 16 ? "met" : "missed"})`);
} finally {
  await browser?.close();
  await server?.close();
  rmSync(out, { recursive: true, force: true });
}
