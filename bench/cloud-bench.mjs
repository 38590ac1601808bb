// Opening a cloud project against opening the same project from a local
// file, in the same run, at 5,000 and 20,000 nodes (or the sizes given):
//
// - in the built editor in headless Chromium, as a user meets it: the cloud
//   project opened from the cloud projects dialog (signed in to the fake
//   account service over real HTTPS) against the same text opened as a local
//   file through File, Open; each until the canvas shows it, with the longest
//   task of the page (PerformanceObserver "longtask") while it opened;
// - through the account client alone (parse, load, scale report) against
//   reading the file and parsing it, both then normalising the presets once,
//   as the editor does when it installs the document.
//
// Also the project-scale count on projects whose packed nodes nest 10 levels
// deep, at growing sizes, to show it stays linear.
//
//   node --expose-gc bench/cloud-bench.mjs [sizes…] [--rounds=N]     (from the repository root)
//
// Figures in the editor are medians of N rounds (1 unless given). Needs the
// built editor (frontend/dist; CLOUD_BENCH_APP names another folder);
// scripts/bench.sh builds it.
//
// Targets: the client's cloud open within 1.5x the local open for 5,000
// nodes; in the editor no task over 200 ms at 5,000 nodes; the scale count's
// time per node and wire at the largest size within 2x the smallest's.
import { request as httpsRequest } from "node:https";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { startAccountService } from "../tests/fakes/account-service.mjs";
import { loadFrontendModules } from "./lib/frontend-modules.mjs";
import { generateProject } from "./lib/generated-project.mjs";
import { longestSince, mark, median, offerProjectFile, openedAs, settle, since, startLongTasks } from "./lib/project-steps.mjs";
import { medianAsync } from "./lib/timing.mjs";
import { launch, serve } from "../tests/browser/lib.mjs";
import { fakeTelemetryEndpoint } from "../tests/browser/app-lib.mjs";

const root = fileURLToPath(new URL("../", import.meta.url));
const appPages = process.env.CLOUD_BENCH_APP ?? join(root, "frontend/dist");
if (!existsSync(join(appPages, "index.html"))) {
  console.error("Build the editor first: cd frontend && npm run build (scripts/bench.sh does it)");
  process.exit(1);
}
const args = process.argv.slice(2);
const roundsArg = args.find((arg) => arg.startsWith("--rounds="));
const rounds = roundsArg ? Math.max(1, Number(roundsArg.slice("--rounds=".length)) || 1) : 1;
const sizes = args.map(Number).filter((value) => value > 0);
const counts = sizes.length > 0 ? sizes : [5000, 20000];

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

/** The editor's page, English, with every long task kept. */
async function editorPage(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, locale: "en-US" });
  await fakeTelemetryEndpoint(context);
  await context.addInitScript(startLongTasks);
  const page = await context.newPage();
  await page.goto(`${url}/`);
  await page.locator(".editor").waitFor();
  await settle(page);
  return { page, context };
}

/** Presses `open` and times it until the project `name` is on the canvas: the time and the longest task meanwhile. */
async function timedOpen(page, context, open, name) {
  const start = await mark(page);
  await open.click();
  await openedAs(page, name);
  const figures = { open: await since(page, start) };
  await settle(page);
  figures.longest = await longestSince(page, start);
  await context.close();
  return figures;
}

/** Opens `text` as a local file through File, Open: the time to the opened canvas and the longest task meanwhile. */
async function pageOpenLocal(browser, url, text, name) {
  const { page, context } = await editorPage(browser, url);
  await offerProjectFile(page, text);
  await page.keyboard.press("Control+o");
  const open = page.getByRole("button", { name: "Open local project" });
  await open.waitFor();
  return timedOpen(page, context, open, name);
}

/** Signs in and opens the cloud project `name` from the cloud projects dialog: the time to the opened canvas and the longest task meanwhile. */
async function pageOpenCloud(browser, url, name) {
  const { page, context } = await editorPage(browser, url);
  await page.getByRole("button", { name: "Sign in to cloud" }).click();
  const dialog = page.locator("dialog.cloud-dialog");
  await dialog.getByLabel("Username").fill("bench");
  await dialog.getByLabel("Password").fill("bench-password");
  await dialog.getByRole("button", { name: "Sign in" }).click();
  await dialog.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "bench", exact: true }).click();
  await page.getByRole("menuitem", { name: "Cloud project" }).click();
  await page.locator('dialog.cloud-dialog[aria-busy="false"] .cloud-list li').first().waitFor();
  await settle(page);
  const open = dialog.getByRole("button", { name: `Open cloud project ${name}` });
  return timedOpen(page, context, open, name);
}

let status = 0;
const folder = mkdtempSync(join(tmpdir(), "vellicor-cloud-bench-"));
const site = await serve(appPages);
const browser = await launch({ args: [`--host-rules=MAP ${accountHost} 127.0.0.1:${service.port}`, `--ignore-certificate-errors-spki-list=${service.pin}`] });
try {
  service.addUser({ username: "bench", password: "bench-password" });
  const { firstLogin: _first, ...session } = await signIn("bench", "bench-password");
  const owner = [...service.users.values()][0];

  const projects = counts.map((count) => {
    const { text, nodes } = generateProject(count);
    const id = crypto.randomUUID();
    const document = JSON.parse(text);
    service.projects.set(id, { id, ownerId: owner.id, name: document.name, revision: 1, updatedAt: 1, document });
    return { count, text, nodes, id, name: document.name };
  });

  console.log(`The editor in headless Chromium, 1440 × 900, median of ${rounds} round${rounds === 1 ? "" : "s"}: a cloud project from the cloud dialog against the same text as a local file (File, Open)`);
  for (const { text, nodes, name } of projects) {
    const local = [];
    const cloud = [];
    for (let round = 0; round < rounds; round += 1) {
      local.push(await pageOpenLocal(browser, site.url, text, name));
      cloud.push(await pageOpenCloud(browser, site.url, name));
    }
    const pick = (list, key) => median(list.map((figures) => figures[key]));
    const [localOpen, cloudOpen, localLongest, cloudLongest] = [pick(local, "open"), pick(cloud, "open"), pick(local, "longest"), pick(cloud, "longest")];
    console.log(`\n${nodes} nodes, ${(text.length / 1e6).toFixed(1)} MB        cloud   local file   ratio`);
    console.log(`${"open to first paint (ms)".padEnd(28)}${cloudOpen.toFixed(0).padStart(7)} ${localOpen.toFixed(0).padStart(12)}${(cloudOpen / localOpen).toFixed(2).padStart(8)}`);
    console.log(`${"  longest task (ms)".padEnd(28)}${cloudLongest.toFixed(0).padStart(7)} ${localLongest.toFixed(0).padStart(12)}${(cloudLongest / Math.max(localLongest, 1)).toFixed(2).padStart(8)}${nodes <= 5000 ? " (target <= 200 at 5,000 nodes)" : ""}`);
    if (nodes <= 5000 && cloudLongest > 200) status = 1;
  }

  console.log("\nThe account client alone (parse, load, scale report, presets normalised) against reading the file and parsing it");
  for (const { count, text, nodes, id } of projects) {
    const file = join(folder, `project-${count}.json`);
    writeFileSync(file, text);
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
    const repeat = count > 5000 ? 5 : 15;
    const local = await medianAsync(openLocal, repeat);
    const cloud = await medianAsync(openCloud, repeat);
    const ratio = cloud / local;
    const target = count === 5000;
    console.log(`open ${nodes} nodes (${(text.length / 1e6).toFixed(2)} MB): local file ${local.toFixed(1)} ms, cloud ${cloud.toFixed(1)} ms, ratio ${ratio.toFixed(2)}${target ? " (target <= 1.5)" : ""}`);
    if (target && ratio > 1.5) status = 1;
  }
  console.log("");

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
  await browser.close();
  await site.close();
  await service.close();
  rmSync(folder, { recursive: true, force: true });
}
process.exit(status);
