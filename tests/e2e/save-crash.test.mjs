// Saving a project must survive the editor being killed at any moment: the
// file is always the old or the new project, byte for byte, and a save that
// completed leaves no temporary file behind. Hundreds of kills go to a small
// process that runs the host's own save_project command (decoding and job);
// a smaller number go to the real editor while its page saves.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { randomUUID } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, unlinkSync, watch, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, describe, test } from "node:test";

import { BUILD, Editor, sandbox, steps, waitFor, waitForReady } from "./lib.mjs";

const TOOL_TRIES = 240;
const EDITOR_TRIES = 12;
const PROJECT_BYTES = 3_500_000;
const TEMP_NAME = /^\.tmp[A-Za-z0-9]{6}$/;

// Kill moments are spread evenly over a save without a random generator, so
// that a failure can be run again with the same moments.
const spread = (i) => (i * 0.6180339887) % 1;

/** A valid project of about `bytes` bytes whose text differs from the other version's from its first node on. */
function projectVersion(tag, bytes) {
  const nodes = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const node = {
      id: `${tag}-node-${i}`,
      type: "task",
      position: { x: i * 3, y: i * 2 },
      data: {
        format: "vellicor-node", version: 1, title: `Node ${i} 节点 ${tag}`, kind: "io", color: "#6edec4",
        opacity: 1, glyph: "box", collapsed: false,
        inputs: [{ id: `${tag}-in-${i}`, name: "records", type: "list" }],
        outputs: [{ id: `${tag}-out-${i}`, name: "result", type: "dictionary" }],
      },
    };
    size += Buffer.byteLength(JSON.stringify(node, null, 2)) * 1.25;
    nodes.push(node);
  }
  const project = {
    nodes, edges: [], format: "vellicor", version: 1, name: `Big ${tag}`,
    templates: [], libraryGroups: [], customColors: [], canvases: [],
  };
  const text = JSON.stringify(project, null, 2);
  return { tag, text, bytes: Buffer.from(text) };
}

const versions = [projectVersion("A", PROJECT_BYTES), projectVersion("B", PROJECT_BYTES + 40_000)];

function temps(folder) {
  return new Set(readdirSync(folder).filter((name) => TEMP_NAME.test(name)));
}

/**
 * After a save that may have been killed: the file is exactly one of the two
 * versions; a save that reported success left the new one and no temporary
 * file; a temporary file left by a killed save holds the start of the new
 * text and means that the save never reached its rename. Returns what the
 * kill met: "before" (nothing written yet), "during" (a temporary file left)
 * or "after" (the new file in place).
 */
function checkSave({ folder, path, old, next, staleBefore, completed, label }) {
  const bytes = readFileSync(path);
  const isOld = bytes.equals(old.bytes);
  const isNew = bytes.equals(next.bytes);
  assert.ok(
    isOld || isNew,
    `${label}: the project file is neither the old nor the new version ` +
      `(${bytes.length} bytes${bytes.length === 0 ? ", empty" : ""}; old ${old.bytes.length}, new ${next.bytes.length})`,
  );
  const left = [...temps(folder)].filter((name) => !staleBefore.has(name));
  if (completed) {
    assert.ok(isNew, `${label}: a save that succeeded left the old version`);
    assert.deepEqual(left, [], `${label}: a save that succeeded left a temporary file`);
  }
  assert.ok(left.length <= 1, `${label}: one save left several temporary files: ${left.join(", ")}`);
  if (left.length === 0) return isNew ? "after" : "before";
  assert.ok(isOld, `${label}: a temporary file was left although the new version is in place`);
  const partial = readFileSync(join(folder, left[0]));
  assert.ok(
    next.bytes.subarray(0, partial.length).equals(partial),
    `${label}: the temporary file ${left[0]} holds something else than the start of the new text`,
  );
  return "during";
}

function removeTemps(folder) {
  for (const name of temps(folder)) unlinkSync(join(folder, name));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Save processes still running when the file ends are killed, like editors.
const tools = new Set();
const killTools = () => tools.forEach((child) => child.kill("SIGKILL"));
process.on("exit", killTools);
const boxes = [];
after(async () => {
  const left = [...tools].map((child) => new Promise((resolve) => child.once("close", resolve)));
  killTools();
  await Promise.all(left);
  for (const box of boxes) rmSync(box.dir, { recursive: true, force: true, maxRetries: 3 });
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

  test(`in the editor leaves the old or the new project, byte for byte (${EDITOR_TRIES} kills while its page saves)`, async () => {
    const box = sandbox("save-crash-editor");
    boxes.push(box);
    const folder = join(box.dir, "projects");
    mkdirSync(folder);
    const path = join(folder, "big.vellicor");
    const saveSteps = versions.map((version) => [{ command: "save_project", args: { path, contents: version.text } }]);
    const requests = saveSteps.map((list) => JSON.stringify({ steps: list }));
    writeFileSync(path, versions[0].bytes);
    let current = 0;
    const check = (staleBefore, completed, label) =>
      checkSave({ folder, path, old: versions[current], next: versions[1 - current], staleBefore, completed, label });

    // Temporary files appearing and going in the project folder, as they happen.
    const created = new Map();
    const lifetimes = [];
    let onCreated = null;
    const watcher = watch(folder, (event, name) => {
      if (!name || !TEMP_NAME.test(name)) return;
      const now = performance.now();
      if (!created.has(name)) {
        created.set(name, now);
        onCreated?.(now);
      } else if (!existsSync(join(folder, name))) {
        lifetimes.push(now - created.get(name));
      }
    });

    let run = 0;
    const startEditor = async () => {
      const automation = join(box.dir, `automation-${run++}`);
      mkdirSync(automation, { mode: 0o700 });
      const editor = Editor.start({ binary: "vellicor_harness", args: ["--automation", automation], home: box.home });
      await waitForReady(automation);
      return { editor, automation };
    };
    const send = (automation, text) => {
      const id = randomUUID();
      const staging = join(automation, `.${id}.writing`);
      writeFileSync(staging, text);
      renameSync(staging, join(automation, `${id}.request.json`));
      return join(automation, `${id}.response.json`);
    };

    // Saves left to finish, from the page, next to whatever killed saves left.
    const completedSaves = async (automation, count, label) => {
      for (let i = 0; i < count; i++) {
        const staleBefore = temps(folder);
        const [result] = await steps(automation, saveSteps[1 - current], { timeout: 60000 });
        assert.deepEqual(result, { ok: true, value: null }, label);
        check(staleBefore, true, label);
        current = 1 - current;
      }
    };

    try {
      let { editor, automation } = await startEditor();
      await completedSaves(automation, 3, "a completed save from the page");
      await waitFor(() => lifetimes.length >= 3, { what: "the temporary files of the completed saves to go" });
      const window = median(lifetimes);

      const counts = { before: 0, during: 0, after: 0 };
      for (let i = 0; i < EDITOR_TRIES; i++) {
        const label = `editor try ${i}`;
        if (i > 0) ({ editor, automation } = await startEditor());
        const staleBefore = temps(folder);
        const tempCreated = new Promise((resolve) => (onCreated = resolve));
        const response = send(automation, requests[1 - current]);
        const answered = () => existsSync(response);
        if (i === 0) {
          // Before the page has even taken the request.
          await editor.kill();
        } else if (i === EDITOR_TRIES - 1) {
          // Right after the page got its answer.
          await waitFor(answered, { timeout: 60000, what: `${label}: the answer` });
          await editor.kill();
        } else {
          // From the moment the temporary file exists to a while past its rename.
          let raced = false;
          const answer = waitFor(() => raced || answered(), { timeout: 60000, what: `${label}: the save to begin` });
          const at = await Promise.race([tempCreated, answer.then(() => null)]);
          raced = true;
          if (at === null)
            assert.fail(`${label}: the save answered without a temporary file: ${readFileSync(response, "utf8").slice(0, 300)}`);
          const delay = ((i - 1) / (EDITOR_TRIES - 3)) * 2 * window - (performance.now() - at);
          if (delay > 0) await new Promise((resolve) => setTimeout(resolve, delay));
          await editor.kill();
        }
        onCreated = null;
        const completed = answered();
        if (completed) assert.deepEqual(JSON.parse(readFileSync(response, "utf8")).results, [{ ok: true, value: null }], label);
        const outcome = check(staleBefore, completed, label);
        counts[outcome] += 1;
        if (outcome === "after") current = 1 - current;
      }
      console.log(`editor kills: ${JSON.stringify(counts)}; temporary file lived ${window.toFixed(0)} ms`);
      assert.ok(counts.during > 0, `no kill met the editor while it wrote: ${JSON.stringify(counts)}`);

      // A restarted editor saves over the file while the leftovers are there.
      ({ editor, automation } = await startEditor());
      await completedSaves(automation, 2, "a completed save after the kills");
      await editor.kill();
    } finally {
      watcher.close();
    }
  });
});
