// Building the node library's catalog against the platform's JSON parser on
// the same texts, for a generated library of 2,000 node files of about 2 KB
// in nested folders.
//
//   node --expose-gc bench/library-bench.mjs     (from the repository root)
//
// Target: buildLibraryCatalog within 3x JSON.parse of the same texts.
import { loadFrontendModules } from "./lib/frontend-modules.mjs";
import { median } from "./lib/timing.mjs";

const [{ buildLibraryCatalog }] = await loadFrontendModules("/src/library/catalog.ts");

const types = ["float", "int", "string", "list", "dictionary", "bytes"];

/** A node file of about 2 KB: a note and a dozen ports. */
function nodeFile(index) {
  const ports = (side, count) =>
    Array.from({ length: count }, (_, port) => ({ id: `${side}-${index}-${port}`, name: `${side} value ${port}`, type: types[(index + port) % types.length] }));
  const definition = {
    format: "vellicor-node",
    version: 1,
    id: `template-${index.toString(16).padStart(32, "0")}`,
    title: `Generated node ${index}`,
    kind: "io",
    glyph: "math",
    color: "#6edec4",
    opacity: 1,
    note: `Node ${index} of the generated library. `.repeat(20),
    inputs: ports("in", 6),
    outputs: ports("out", 5),
  };
  return JSON.stringify(definition, null, 2) + "\n";
}

/** 2,000 files in folders three levels deep, listed in no particular order. */
function generateLibrary(count) {
  const files = [];
  const folders = new Set();
  for (let index = 0; index < count; index += 1) {
    const folder = `Group ${index % 7}/Part ${index % 5}/Set ${index % 3}`;
    folders.add(`Group ${index % 7}`).add(`Group ${index % 7}/Part ${index % 5}`).add(folder);
    files.push({ path: `${folder}/node-${(index * 7919) % count}.json`, contents: nodeFile(index) });
  }
  return { folders: [...folders], files, errors: [] };
}

const scan = generateLibrary(2000);
const texts = scan.files.map((file) => file.contents);
const bytes = texts.reduce((sum, text) => sum + text.length, 0);
for (let warm = 0; warm < 5; warm += 1) buildLibraryCatalog(scan);
const catalog = buildLibraryCatalog(scan);
if (catalog.errors.length > 0 || catalog.entries.length < scan.files.length) throw new Error(`generated library reads badly: ${JSON.stringify(catalog.errors[0])}`);

const jsonParse = median(() => texts.forEach((text) => JSON.parse(text)), 21);
const build = median(() => buildLibraryCatalog(scan), 21);
console.log(`files ${scan.files.length}, average ${(bytes / texts.length / 1024).toFixed(2)} KB`);
console.log(`JSON.parse ${jsonParse.toFixed(1)} ms, buildLibraryCatalog ${build.toFixed(1)} ms, ratio ${(build / jsonParse).toFixed(2)}x`);
console.log("target: buildLibraryCatalog within 3x JSON.parse of the same texts (times are medians in ms)");
