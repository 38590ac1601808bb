// Opening a cloud project against opening the same project from a local
// file, in the same run: the cloud path fetches it from the fake account
// service over real HTTPS through the account client (parse, load, scale
// report); the local path reads the file and parses it. Both then normalise
// the presets once, as the editor does when it installs the document. Also
// the project-scale count on projects whose packed nodes nest 10 levels deep,
// at growing sizes, to show it stays linear.
//
//   node --expose-gc bench/cloud-bench.mjs     (from the repository root)
//
// Targets: the cloud open within 1.5x the local open for 5,000 nodes; the
// scale count's time per node and wire at the largest size within 2x the
// smallest's.
import { request as httpsRequest } from "node:https";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { startAccountService } from "../tests/fakes/account-service.mjs";
import { loadFrontendModules } from "./lib/frontend-modules.mjs";
import { generateProject } from "./lib/generated-project.mjs";
import { medianAsync } from "./lib/timing.mjs";

const root = fileURLToPath(new URL("../", import.meta.url));

const origins = JSON.parse(readFileSync(join(root, "config/service_origins.json"), "utf8"));
const accountHost = new URL(origins.accountServiceBase).host;
const service = await startAccountService({ hosts: [accountHost] });
const ca = readFileSync(service.certFile);

// The page's fetch, sent to the fake under the account host's name, trusting only the fake's certificate.
globalThis.fetch = (url, init = {}) =>
  new Promise((resolve, reject) => {
    const target = new URL(url);
    const headers = { ...init.headers, Host: target.host };
    const outgoing = httpsRequest(
      { host: "127.0.0.1", port: service.port, path: target.pathname + target.search, method: init.method, headers, ca, servername: accountHost },
      (incoming) => {
        const chunks = [];
        incoming.on("data", (chunk) => chunks.push(chunk));
        incoming.on("end", () => {
          const status = incoming.statusCode;
          const body = status === 204 ? null : Buffer.concat(chunks);
          resolve(new Response(body, { status, headers: incoming.headers.location ? {} : { "content-type": incoming.headers["content-type"] ?? "" } }));
        });
        incoming.on("error", reject);
      },
    );
    outgoing.on("error", reject);
    if (init.body) outgoing.write(init.body);
    outgoing.end();
  });

const [{ parseProjectText, normalizeTemplates }, { fetchCloudProject, signIn }, { reportProjectScale, countProjectScale }] = await loadFrontendModules(
  "/src/document/index.ts",
  "/src/cloud/accountClient.ts",
  "/src/cloud/projectScale.ts",
);

let status = 0;
const folder = mkdtempSync(join(tmpdir(), "vellicor-cloud-bench-"));
try {
  service.addUser({ username: "bench", password: "bench-password" });
  const { firstLogin: _first, ...session } = await signIn("bench", "bench-password");

  const { text, nodes } = generateProject(5000);
  const file = join(folder, "project.json");
  writeFileSync(file, text);
  const owner = [...service.users.values()][0];
  const id = crypto.randomUUID();
  const document = JSON.parse(text);
  service.projects.set(id, { id, ownerId: owner.id, name: document.name, revision: 1, updatedAt: 1, document });

  const openLocal = async () => {
    const contents = await readFile(file, "utf8");
    const project = parseProjectText(contents);
    reportProjectScale(project, Buffer.byteLength(contents));
    normalizeTemplates(project);
  };
  const openCloud = async () => {
    const opened = await fetchCloudProject(session, id);
    normalizeTemplates(opened.document);
  };
  for (let warm = 0; warm < 3; warm += 1) {
    await openLocal();
    await openCloud();
  }
  const local = await medianAsync(openLocal, 15);
  const cloud = await medianAsync(openCloud, 15);
  const ratio = cloud / local;
  console.log(`open ${nodes} nodes (${(text.length / 1e6).toFixed(2)} MB): local file ${local.toFixed(1)} ms, cloud ${cloud.toFixed(1)} ms, ratio ${ratio.toFixed(2)} (target <= 1.5)`);
  if (ratio > 1.5) status = 1;

  // Packed nodes 10 levels deep, repeated side by side to grow the project.
  const nested = (width) => {
    const level = (depth) => {
      const inner = depth === 0 ? { nodes: [], edges: [] } : level(depth - 1);
      const nodesHere = Array.from({ length: width }, (_, index) => ({
        id: `d${depth}-${index}`,
        type: "task",
        position: { x: index, y: 0 },
        data: index === 0 ? { subgraph: inner } : {},
      }));
      const edgesHere = nodesHere.slice(1).map((node, index) => ({ id: `e${depth}-${index}`, source: nodesHere[index].id, target: node.id }));
      return { nodes: nodesHere, edges: edgesHere };
    };
    return { ...level(9), canvases: [], templates: [] };
  };
  const rows = [];
  for (const width of [500, 2000, 8000]) {
    const project = nested(width);
    const { nodes: count, edges } = countProjectScale(project);
    for (let warm = 0; warm < 3; warm += 1) countProjectScale(project);
    const time = await medianAsync(() => countProjectScale(project), 15);
    rows.push({ items: count + edges, time });
    console.log(`scale count, 10 levels: ${count} nodes + ${edges} wires in ${time.toFixed(2)} ms (${((time * 1e6) / (count + edges)).toFixed(1)} ns each)`);
  }
  const perItem = rows.map((row) => row.time / row.items);
  const growth = perItem.at(-1) / perItem[0];
  console.log(`scale count per item, largest / smallest: ${growth.toFixed(2)} (target <= 2)`);
  if (growth > 2) status = 1;
} finally {
  await service.close();
  rmSync(folder, { recursive: true, force: true });
}
process.exit(status);
