// Round trip of one project.status request through the automation folder
// with the real editor, against the driver's own file work for the same
// request and reply without an editor. Then two large valid requests, a
// project.load of a generated project of 60 MiB and one of exactly 64 MiB
// (the largest request the editor reads), each from the request file's
// rename until its response exists, next to JSON.parse of its text and the
// batch's own work (runAutomationBatch of the plan in Node) from the same
// run, and the host's peak memory over three such requests above its memory
// when idle.
// Run under a display: xvfb-run -a node bench/desktop-automation.mjs (after a build).
//
// Targets: project.status within 1.5 x the poll interval plus the file work;
// a large request within 3x (JSON.parse + the batch's work), with the host's
// peak at most 2x the request's size above its memory when idle.
import { randomUUID } from "node:crypto";
import { readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { AutomationDriver, waitForAutomationReady } from "../tests/lib/automation-driver.mjs";
import { Editor, sandbox } from "../tests/e2e/lib.mjs";
import { loadFrontendModules } from "./lib/frontend-modules.mjs";
import { generateProject } from "./lib/generated-project.mjs";

const pollInterval = 180;
const rounds = 25;
const largeRounds = 3;
const MiB = 1 << 20;
const plan = { actions: [{ op: "project.status" }] };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const [{ newAutomationState, runAutomationBatch }, { newProject }] = await loadFrontendModules(
  "/src/automation/index.ts",
  "/src/document/write.ts",
);

/** A project.load request of a generated project, as large as it gets below `size` bytes; `exact` pads it with blanks to `size`. */
function largeRequest(size, exact) {
  const request = (nodes) => JSON.stringify({ actions: [{ op: "project.load", document: JSON.parse(generateProject(nodes).text) }] });
  const sample = 2000;
  let nodes = Math.floor((sample * size) / request(sample).length);
  let text = request(nodes);
  while (text.length > size) {
    nodes = Math.floor(nodes * 0.995);
    text = request(nodes);
  }
  return { text: exact ? text.padEnd(size, " ") : text, nodes };
}

// The host's memory in MiB: resident now, and the peak since the last reset.
const memory = (pid) => {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (name) => Number(status.match(new RegExp(`${name}:\\s+(\\d+)`))[1]) / 1024;
  return { resident: field("VmRSS"), peak: field("VmHWM") };
};
const resetPeak = (pid) => writeFileSync(`/proc/${pid}/clear_refs`, "5");

const box = sandbox("automation-bench");
const editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
try {
  await waitForAutomationReady(box.automation);
  const driver = new AutomationDriver(box.automation, { interval: 2, timeout: 600000 });
  const { text } = await driver.send(plan);
  const times = [];
  for (let round = 0; round < rounds; round += 1) {
    const start = performance.now();
    const { reply } = await driver.send(plan);
    times.push(performance.now() - start);
    if (!reply.ok) throw new Error(JSON.stringify(reply));
  }

  // The same files written, renamed, read and removed with nobody answering.
  const own = [];
  for (let round = 0; round < rounds; round += 1) {
    const id = randomUUID();
    const start = performance.now();
    const target = join(box.dir, `${id}.request.json`);
    writeFileSync(`${target}.part`, JSON.stringify(plan));
    renameSync(`${target}.part`, target);
    const response = join(box.dir, `${id}.response.json`);
    writeFileSync(response, text);
    readFileSync(response, "utf8");
    rmSync(response);
    own.push(performance.now() - start);
    rmSync(target);
  }
  const roundTrip = median(times);
  const fileWork = median(own);
  const limit = 1.5 * pollInterval + fileWork;
  console.log(
    `project.status through the folder: median ${roundTrip.toFixed(1)} ms, best ${Math.min(...times).toFixed(1)} ms; ` +
      `driver file work ${fileWork.toFixed(2)} ms; target: within ${limit.toFixed(1)} ms (1.5 x ${pollInterval} ms + file work)`,
  );
} finally {
  await editor.kill("SIGTERM");
}

// Each large request goes to a fresh editor of its own, whose memory when
// idle is the base of its peak.
const empty = newProject();
for (const [label, size, exact] of [
  ["60 MiB", 60 * MiB, false],
  ["exactly 64 MiB", 64 * MiB, true],
]) {
  const request = largeRequest(size, exact);
  const bytes = Buffer.byteLength(request.text);
  const large = sandbox("automation-bench");
  const host = Editor.start({ args: ["--automation", large.automation], home: large.home });
  try {
    await waitForAutomationReady(large.automation);
    const driver = new AutomationDriver(large.automation, { interval: 2, timeout: 600000 });
    await driver.send(plan);
    const idle = memory(host.pid).resident;
    resetPeak(host.pid);
    const parse = [];
    const batch = [];
    const took = [];
    for (let round = 0; round < largeRounds; round += 1) {
      let start = performance.now();
      const parsed = JSON.parse(request.text);
      parse.push(performance.now() - start);
      start = performance.now();
      const outcome = runAutomationBatch(newAutomationState(empty), parsed);
      batch.push(performance.now() - start);
      if (!outcome.reply.ok) throw new Error(JSON.stringify(outcome.reply).slice(0, 400));

      start = performance.now();
      const { reply } = await driver.send(request.text);
      took.push(performance.now() - start);
      if (!reply.ok) throw new Error(JSON.stringify(reply).slice(0, 400));
    }
    const peak = memory(host.pid).peak - idle;
    const parseMs = median(parse);
    const batchMs = median(batch);
    const tookMs = median(took);
    console.log(
      `project.load of ${request.nodes} nodes, ${label} (${bytes} bytes): median ${(tookMs / 1000).toFixed(2)} s ` +
        `(rounds ${took.map((ms) => (ms / 1000).toFixed(2)).join(", ")}); JSON.parse ${parseMs.toFixed(0)} ms, the batch's work ${batchMs.toFixed(0)} ms; ` +
        `ratio ${(tookMs / (parseMs + batchMs)).toFixed(2)}x (target: within 3x); host peak ${peak.toFixed(0)} MiB above idle (${idle.toFixed(0)} MiB), ` +
        `${((peak * MiB) / bytes).toFixed(2)}x the request (target: at most 2x)`,
    );
  } finally {
    await host.kill("SIGTERM");
  }
}
