// Saving a project must survive the process being killed at any moment: the
// file is always the old or the new project, byte for byte, and a save that
// completed leaves no temporary file behind. Hundreds of kills go to a small
// process that runs the host's own save_project command (decoding and job);
// the kills of the real editor while its page saves are
// save-crash-editor.test.mjs's.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, describe, test } from "node:test";

import { BUILD, removeSandbox, sandbox } from "./lib.mjs";
import { checkSave, median, removeTemps, temps, versions } from "./save-crash-checks.mjs";

const TOOL_TRIES = 240;

// Kill moments are spread evenly over a save without a random generator, so
// that a failure can be run again with the same moments.
const spread = (i) => (i * 0.6180339887) % 1;

// Save processes still running when the file ends are killed, like editors.
const tools = new Set();
const killTools = () => tools.forEach((child) => child.kill("SIGKILL"));
process.on("exit", killTools);
const boxes = [];
after(async () => {
  const left = [...tools].map((child) => new Promise((resolve) => child.once("close", resolve)));
  killTools();
  await Promise.all(left);
  for (const box of boxes) removeSandbox(box);
});

/** Starts one save_project in its own process; marks the times at which it says "saving" and "saved". */
function startToolSave(argumentsFile) {
  const child = spawn(join(BUILD, "save_project_once"), [argumentsFile], { stdio: ["ignore", "pipe", "pipe"] });
  tools.add(child);
  const save = { child, output: "", marks: new Map(), waiting: [] };
  const seen = () => {
    for (const line of save.output.split("\n")) if (line && !save.marks.has(line)) save.marks.set(line, performance.now());
    save.waiting = save.waiting.filter(({ line, resolve }) => !save.marks.has(line) || (resolve(true), false));
  };
  child.stdout.on("data", (chunk) => ((save.output += chunk), seen()));
  child.stderr.on("data", (chunk) => (save.output += chunk));
  save.closed = new Promise((resolve) =>
    child.on("close", (code, signal) => {
      tools.delete(child);
      save.waiting.forEach(({ resolve }) => resolve(false));
      resolve({ code, signal });
    }),
  );
  // Resolves true once the line is printed, false when the process ended without it.
  save.line = (line) =>
    save.marks.has(line) ? Promise.resolve(true) : new Promise((resolve) => save.waiting.push({ line, resolve }));
  return save;
}

describe("a save killed midway", () => {
  test(`leaves the old or the new project, byte for byte (${TOOL_TRIES} kills of a save_project process)`, async () => {
    const box = sandbox("save-crash");
    boxes.push(box);
    const folder = join(box.dir, "projects");
    mkdirSync(folder);
    const path = join(folder, "big.vellicor");
    const argumentsFiles = versions.map((version) => {
      const file = join(box.dir, `save-${version.tag}.json`);
      writeFileSync(file, JSON.stringify({ path, contents: version.text }));
      return file;
    });
    writeFileSync(path, versions[0].bytes);
    let current = 0;
    const check = (staleBefore, completed, label) =>
      checkSave({ folder, path, old: versions[current], next: versions[1 - current], staleBefore, completed, label });
    const durations = [];
    const counts = { before: 0, during: 0, after: 0 };
    let staleAtCompletedSaves = 0;

    // A save left to finish, with whatever earlier killed saves left in the folder.
    const completedSave = async (label) => {
      const staleBefore = temps(folder);
      const save = startToolSave(argumentsFiles[1 - current]);
      const { code } = await save.closed;
      assert.equal(code, 0, `${label}: ${save.output}`);
      assert.ok(save.marks.has("saving") && save.marks.has("saved"), `${label}: ${save.output}`);
      durations.push(save.marks.get("saved") - save.marks.get("saving"));
      check(staleBefore, true, label);
      staleAtCompletedSaves += staleBefore.size;
      current = 1 - current;
    };

    for (let i = 0; i < 3; i++) await completedSave(`completed save ${i}`);

    for (let i = 0; i < TOOL_TRIES; i++) {
      const label = `try ${i}`;
      const staleBefore = temps(folder);
      const save = startToolSave(argumentsFiles[1 - current]);
      if (i % 10 === 0) {
        // Before the save has begun.
        save.child.kill("SIGKILL");
      } else if (i % 10 === 5) {
        // Right after the command answered, before the process is gone.
        if (await save.line("saved")) save.child.kill("SIGKILL");
      } else if (await save.line("saving")) {
        // Anywhere from the first step of the save to a little past its end.
        const delay = spread(i) * 1.25 * median(durations);
        await new Promise((resolve) => setTimeout(resolve, delay));
        save.child.kill("SIGKILL");
      }
      const { code } = await save.closed;
      const completed = save.marks.has("saved");
      if (completed && save.marks.has("saving")) durations.push(save.marks.get("saved") - save.marks.get("saving"));
      assert.ok(completed || code === null, `${label}: the save failed: ${save.output}`);
      const outcome = check(staleBefore, completed, label);
      counts[outcome] += 1;
      if (outcome === "after") current = 1 - current;

      if (i % 40 === 39) {
        await completedSave(`completed save after try ${i}`);
        removeTemps(folder);
      }
    }
    await completedSave("the last completed save");

    // The kills met every stage of a save, or the loop proved little.
    console.log(`kills: ${JSON.stringify(counts)}; save time ${median(durations).toFixed(0)} ms`);
    assert.ok(counts.before > 0 && counts.during > 0 && counts.after > 0, `kills missed a stage: ${JSON.stringify(counts)}`);
    assert.ok(staleAtCompletedSaves > 0, "no completed save ran beside a leftover temporary file");
  });
});
