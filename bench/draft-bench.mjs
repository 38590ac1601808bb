// Cost of the draft write on the page's thread, for generated projects of
// 1,000, 5,000 and 20,000 nodes, in this machine's Chromium (/usr/bin/chromium,
// or $CHROMIUM), where the storage write means something:
//
// - plain JSON.stringify of the same project value, for scale;
// - the plain write: `serializeProject` of the whole project, the {dirty,
//   contents} envelope, a read-back comparison and localStorage.setItem, with
//   the time of each of its steps;
// - `writeWorkspaceDraft` as the editor calls it: after an edit of one node,
//   after an edit of every node, for a project it has never seen, after a new
//   selection (same text), and again with the same project (skipped); and how
//   an edit of one node splits between making the text and storing it.
//
// Each edit makes new objects only for what it changed, as the editor's edits
// do. Figures are the median and the 95th percentile in ms.
//
//   node --expose-gc bench/draft-bench.mjs     (from the repository root)
//
// Target: the draft write at 5,000 nodes under one frame (16 ms).
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { launch, serve } from "../tests/browser/lib.mjs";

const frontend = fileURLToPath(new URL("../frontend/", import.meta.url));
const generator = fileURLToPath(new URL("./lib/generated-project.mjs", import.meta.url));
const require = createRequire(join(frontend, "package.json"));
const { build } = await import(require.resolve("vite", { paths: [frontend] }));

// The page: the real draft functions and a measuring loop, bundled by vite.
const entry = `
import { generateProject } from "bench:generated-project";
import { parseProjectText } from "/src/document/read.ts";
import { parseProjectValue } from "/src/document/parse.ts";
import { normalizeTemplates } from "/src/document/templates.ts";
import { serializeProject } from "/src/document/write.ts";
import { writeWorkspaceDraft, workspaceDraftKey } from "/src/document/files/drafts.ts";
import { workspaceDraftText } from "/src/document/files/draftText.ts";
import { subscribeDraftProblems } from "/src/document/files/draftProblems.ts";

const problems = [];
subscribeDraftProblems((problem) => problems.push(problem.kind));
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

/** Runs \`run\` \`repeat\` times, a short pause between rounds (as between draft writes); median and p95 in ms. */
async function timed(repeat, run) {
  const times = [];
  for (let round = 0; round < repeat; round += 1) {
    await pause(20);
    const start = performance.now();
    run(round);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const at = (share) => times[Math.min(times.length - 1, Math.ceil(share * times.length) - 1)];
  return { median: at(0.5), p95: at(0.95) };
}

/** An edit of one node: new objects for that node and the lists that hold it, the rest shared. */
function moveOne(project, round) {
  const nodes = project.nodes.slice();
  const index = (round * 7919) % nodes.length;
  const node = nodes[index];
  nodes[index] = { ...node, position: { x: node.position.x + 1, y: node.position.y } };
  return { ...project, nodes };
}

/** An edit of every node (everything selected and moved). */
function moveAll(project) {
  return { ...project, nodes: project.nodes.map((node) => (node.parentId ? node : { ...node, position: { x: node.position.x + 1, y: node.position.y } })) };
}

/** The draft write as it was: the whole project serialised, enveloped, read back and compared, stored. */
function plainWrite(project, dirty) {
  const text = JSON.stringify({ dirty, contents: serializeProject(project) });
  if (localStorage.getItem(workspaceDraftKey) === text) return;
  localStorage.setItem(workspaceDraftKey, text);
}

window.measure = async (size) => {
  const { text, nodes } = generateProject(size);
  const value = JSON.parse(text);
  const loaded = parseProjectText(text);
  const repeat = size >= 20000 ? 9 : size >= 5000 ? 21 : 31;
  const contents = serializeProject(loaded);
  const envelope = JSON.stringify({ dirty: true, contents });
  const row = { nodes, draftMB: envelope.length / 1e6 };
  localStorage.clear();
  let fits = true;
  try {
    localStorage.setItem(workspaceDraftKey, envelope);
  } catch {
    fits = false;
  }
  row.fits = fits;
  localStorage.clear();

  row.stringify = await timed(repeat, () => JSON.stringify(value));

  // The plain write, step by step.
  const normalized = normalizeTemplates(loaded);
  const parsed = parseProjectValue(normalized).data;
  const envelopes = [true, false].map((dirty) => JSON.stringify({ dirty, contents }));
  row.steps = {
    normalize: await timed(repeat, () => normalizeTemplates(loaded)),
    parse: await timed(repeat, () => parseProjectValue(normalized)),
    text: await timed(repeat, () => JSON.stringify(parsed)),
    envelope: await timed(repeat, () => JSON.stringify({ dirty: true, contents })),
  };
  localStorage.clear();
  row.steps.setItem = fits ? await timed(repeat, (round) => localStorage.setItem(workspaceDraftKey, envelopes[round % 2])) : null;
  // The plain write compares the stored text with a text it has just made: an equal string, not the same one.
  const copy = JSON.parse(JSON.stringify(envelopes[1]));
  if (fits) localStorage.setItem(workspaceDraftKey, envelopes[1]);
  row.steps.readBack = fits ? await timed(repeat, () => localStorage.getItem(workspaceDraftKey) === copy) : null;
  localStorage.clear();

  let project = loaded;
  row.plain = await timed(repeat, (round) => {
    project = moveOne(project, round);
    try { plainWrite(project, true); } catch { /* over the quota */ }
  });
  localStorage.clear();

  // The new write. The first call looks at the stored draft once; not timed.
  project = loaded;
  writeWorkspaceDraft(project, true);
  row.oneNode = await timed(repeat, (round) => {
    project = moveOne(project, round);
    writeWorkspaceDraft(project, true);
  });
  row.everyNode = await timed(repeat, () => {
    project = moveAll(project);
    writeWorkspaceDraft(project, true);
  });
  const fresh = Array.from({ length: repeat }, () => parseProjectText(text));
  row.unseen = await timed(repeat, (round) => writeWorkspaceDraft(fresh[round], round % 2 === 0));
  fresh.length = 0;
  project = loaded;
  writeWorkspaceDraft(project, true);
  row.selection = await timed(repeat, (round) => {
    const nodes = project.nodes.slice();
    const index = (round * 131) % nodes.length;
    nodes[index] = { ...nodes[index], selected: round % 2 === 0 };
    project = { ...project, nodes };
    writeWorkspaceDraft(project, true);
  });
  row.unchanged = await timed(repeat, () => writeWorkspaceDraft(project, true));
  row.kept = localStorage.getItem(workspaceDraftKey) !== null;
  row.agrees = !fits || localStorage.getItem(workspaceDraftKey) === JSON.stringify({ dirty: true, contents: serializeProject(project) });

  // An edit of one node, split: making the text, then storing it.
  localStorage.clear();
  row.split = {
    text: await timed(repeat, (round) => {
      project = moveOne(project, round);
      workspaceDraftText(project, true);
    }),
    setItem: fits ? await timed(repeat, (round) => {
      project = moveOne(project, round);
      localStorage.setItem(workspaceDraftKey, workspaceDraftText(project, true));
    }) : null,
  };
  row.problems = [...new Set(problems.splice(0))].join(",");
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
      resolveId: (id) => (id === "virtual:draft-bench" ? "\0draft-bench" : id === "bench:generated-project" ? generator : undefined),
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
  const rows = [];
  for (const size of [1000, 5000, 20000]) rows.push(await page.evaluate((n) => window.measure(n), size));

  const cell = (figure) => (figure ? `${figure.median.toFixed(1).padStart(7)} ${figure.p95.toFixed(1).padStart(7)}` : "      -       -");
  const line = (label, pick) => console.log(label.padEnd(44) + rows.map((row) => cell(pick(row))).join("  |"));
  console.log(`Chromium ${browser.version()}; ms, median and p95 per size`);
  console.log("".padEnd(44) + rows.map((row) => `${String(row.nodes).padStart(6)} nodes ${row.draftMB.toFixed(2).padStart(5)} MB`.padEnd(15)).join("  |"));
  line("plain JSON.stringify of the project", (row) => row.stringify);
  console.log("the plain write (serializeProject + write):");
  line("  normalise presets", (row) => row.steps.normalize);
  line("  schema parse (key order, defaults)", (row) => row.steps.parse);
  line("  JSON.stringify of the parsed project", (row) => row.steps.text);
  line("  envelope {dirty, contents}", (row) => row.steps.envelope);
  line("  read-back comparison", (row) => row.steps.readBack);
  line("  localStorage.setItem", (row) => row.steps.setItem);
  line("  whole write after an edit of one node", (row) => row.plain);
  console.log("writeWorkspaceDraft now:");
  line("  after an edit of one node", (row) => row.oneNode);
  line("    of which making the text", (row) => row.split.text);
  line("    of which text + localStorage.setItem", (row) => row.split.setItem);
  line("  after an edit of every node", (row) => row.everyNode);
  line("  a project never written before", (row) => row.unseen);
  line("  a new selection (same text, not stored)", (row) => row.selection);
  line("  the same project and flag (skipped)", (row) => row.unchanged);
  for (const row of rows) {
    const stored = row.fits ? (row.kept && row.agrees ? "stored" : "NOT STORED OR DIFFERENT") : `over the storage quota: not stored (${row.problems || "no problem reported"})`;
    console.log(`${row.nodes} nodes: ${stored}`);
  }
  const five = rows.find((row) => row.nodes >= 5000 && row.nodes < 20000);
  console.log(
    `target: draft write after an edit at ${five.nodes} nodes under 16 ms: ${five.oneNode.median.toFixed(1)} ms median (${five.oneNode.median < 16 ? "met" : "missed"}); ` +
      `making the text ${five.split.text.median.toFixed(1)} ms, localStorage.setItem alone ${five.steps.setItem?.median.toFixed(1)} ms`,
  );
} finally {
  await browser?.close();
  await server?.close();
  rmSync(out, { recursive: true, force: true });
}
