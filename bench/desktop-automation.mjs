// Round trip of one project.status request through the automation folder
// with the real editor, against the driver's own file work for the same
// request and reply without an editor.
// Run under a display: xvfb-run -a node bench/desktop-automation.mjs (after a build).
import { randomUUID } from "node:crypto";
import { readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { AutomationDriver, waitForAutomationReady } from "../tests/lib/automation-driver.mjs";
import { Editor, sandbox } from "../tests/e2e/lib.mjs";

const pollInterval = 180;
const rounds = 25;
const plan = { actions: [{ op: "project.status" }] };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const box = sandbox("automation-bench");
const editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
try {
  await waitForAutomationReady(box.automation);
  const driver = new AutomationDriver(box.automation, { interval: 2 });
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
