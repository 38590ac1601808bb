// Times a 60 MiB reply of the account service reaching the page through
// service_request in the desktop host, next to the curl program fetching the
// same reply from the same server and to the same bytes coming to the page
// as a raw reply of the bridge (read_image_path of a file holding them), in
// alternating order. Two replies as the service sends them, compact JSON
// with Chinese text: a cloud project, and a cloud library whose node files
// are JSON texts inside its strings (quotes and backslashes everywhere).
// The target: the service reply within 3x curl's time plus the raw reply's.
// The host's own part and the memory of a refused reply are measured by
// service_bench.
// Needs the service test build (bash scripts/build-cloud-test.sh) and a
// display, and holds the fixed test port:
//   xvfb-run -a node bench/desktop-service.mjs
// HARNESS=<name> runs another harness executable of the service test build
// (an earlier build kept beside it, to compare); RUNS=<n> sets the rounds.
import { execFile } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { join } from "node:path";
import { promisify } from "node:util";

import { listenWhenFree, serviceBuildCertificate } from "../tests/fakes/account-service.mjs";
import { CLOUD_BUILD } from "../tests/e2e/cloud-desktop.mjs";
import { Editor, sandbox, steps, waitForReady } from "../tests/e2e/lib.mjs";

const TARGET = 60 * 1024 * 1024;
const RUNS = Number(process.env.RUNS ?? 6);
const median = (runs) => [...runs].sort((a, b) => a - b)[Math.floor(runs.length / 2)];
const run = promisify(execFile);

// A node as the editor saves it, compact.
const nodeText = (i) =>
  JSON.stringify({
    id: "node-" + i,
    type: "task",
    position: { x: i * 3, y: i * 2 },
    data: {
      format: "vellicor-node", version: 1, title: "节点 " + i + " Step", kind: "io", color: "#6edec4", opacity: 1,
      glyph: "box", collapsed: false, note: "读取 \"records\" 并写出结果\nline two",
      inputs: [{ id: "in-" + i, name: "records", type: "list" }],
      outputs: [{ id: "out-" + i, name: "result", type: "dictionary" }],
    },
  });

// Texts of about `bytes` UTF-8 bytes in all, each from `make(i)`.
function textsOf(bytes, make) {
  const texts = [];
  for (let i = 0, size = 0; size < bytes; i++) {
    texts.push(make(i));
    size += Buffer.byteLength(texts[i]) + 1;
  }
  return texts;
}

// The two replies, of about TARGET bytes each: a cloud project (summary and
// document, compact JSON), and a cloud library whose node files are JSON
// texts inside JSON strings, so that quotes and backslashes are everywhere.
const replies = {
  project: () => {
    const project = { id: "8b0f6c1e-3d2a-4f5b-9c7d-1e2f3a4b5c6d", name: "大项目 Big", revision: 3, updatedAt: "2026-12-01T08:00:00Z", sizeBytes: TARGET };
    const nodes = textsOf(TARGET - 300, nodeText);
    return `{"project":${JSON.stringify(project)},"document":{"format":"vellicor","version":1,"name":"Big","nodes":[${nodes.join(",")}],"edges":[]}}`;
  },
  library: () => {
    const files = textsOf(TARGET - 100, (i) => JSON.stringify({ path: `节点/group-${i % 50}/node-${i}.json`, contents: JSON.stringify(JSON.parse(nodeText(i)).data, null, 2) }));
    return `{"revision":12,"folders":["节点"],"files":[${files.join(",")}]}`;
  },
};

if (!existsSync(join(CLOUD_BUILD, "vellicor_harness"))) {
  console.log("skipped: the service test build is missing (bash scripts/build-cloud-test.sh)");
  process.exit(0);
}
const certificate = serviceBuildCertificate(CLOUD_BUILD);
const box = sandbox("service-bench");
const bodies = {};
for (const [kind, make] of Object.entries(replies)) {
  const text = make();
  bodies[kind] = { text, bytes: Buffer.from(text), file: join(box.dir, kind + ".png") };
  writeFileSync(bodies[kind].file, bodies[kind].bytes);
}
const server = createServer({ key: certificate.key, cert: certificate.cert }, (request, response) => {
  request.resume();
  const { bytes } = bodies[request.url.slice("/api/".length)];
  response.writeHead(200, { "Content-Type": "application/json", "Content-Length": bytes.length });
  response.end(bytes);
});
await listenWhenFree(server, 47613);

const editor = Editor.start({ binary: process.env.HARNESS ?? "vellicor_harness", dir: CLOUD_BUILD, args: ["--automation", box.automation], home: box.home });
const line = (what, runs) =>
  console.log(`  ${what.padEnd(50)} median ${median(runs).toFixed(0).padStart(6)} ms, best ${Math.min(...runs).toFixed(0).padStart(6)} ms`);
try {
  await waitForReady(box.automation);
  for (const [kind, { text, bytes, file }] of Object.entries(bodies)) {
    const url = "https://localhost:47613/api/" + kind;
    const curl = async () => {
      const started = performance.now();
      const { stdout } = await run("curl", ["--silent", "--show-error", "--fail", "--http1.1", "--noproxy", "*", "--cacert", certificate.certFile, "-o", "/dev/null", "-w", "%{size_download}", url]);
      if (Number(stdout) !== bytes.length) throw new Error(`curl read ${stdout} bytes`);
      return performance.now() - started;
    };
    const service = async () => {
      const args = { service: "login", path: "/api/" + kind, method: "GET" };
      const [result] = await steps(box.automation, [{ probe: "timed-service-request", args }], { timeout: 300000 });
      if (!result.ok) throw new Error(JSON.stringify(result).slice(0, 500));
      const { value } = result;
      const expected = [0, text.length >> 1, Math.max(0, text.length - 64)].map((at) => text.slice(at, at + 64));
      if (value.status !== 200 || value.retryAfter !== null || value.length !== text.length || JSON.stringify(value.samples) !== JSON.stringify(expected))
        throw new Error("the page got another reply: " + JSON.stringify({ ...value, samples: undefined }));
      if (value.keys.join() !== "body,retryAfter,status") throw new Error("the reply's keys: " + value.keys.join());
      return value.milliseconds;
    };
    const raw = async () => {
      const [result] = await steps(box.automation, [{ probe: "timed-image-read", target: file }], { timeout: 300000 });
      if (!result.ok || result.value.length !== bytes.length) throw new Error(JSON.stringify(result).slice(0, 500));
      return result.value.milliseconds;
    };
    const timed = { service: [], curl: [], raw: [] };
    const order = [["service", service], ["curl", curl], ["raw", raw]];
    for (let i = 0; i < RUNS + 1; i++) {
      for (const [name, measure] of i % 2 ? [...order].reverse() : order) {
        const milliseconds = await measure();
        if (i > 0) timed[name].push(milliseconds); // the first round warms up
      }
    }
    console.log(`a ${(bytes.length / 1048576).toFixed(1)} MiB reply of a cloud ${kind} (${text.length} characters), ${RUNS} runs each`);
    line("service_request, the reply to the page", timed.service);
    line("the curl program, the same reply", timed.curl);
    line("the same bytes as a raw reply of the bridge", timed.raw);
    const ratio = median(timed.service) / (median(timed.curl) + median(timed.raw));
    console.log(`  service_request / (curl + raw reply): ${ratio.toFixed(2)}x (target: at most 3x)`);
  }
} finally {
  await editor.close();
  server.close();
}
