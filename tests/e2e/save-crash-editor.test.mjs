// Saving a project must survive the editor being killed at any moment: the
// file is always the old or the new project, byte for byte, and a save that
// completed leaves no temporary file behind. A dozen kills go to the real
// editor while its page saves (save-crash.test.mjs kills a save process
// hundreds of times).
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, renameSync, watch, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, describe, test } from "node:test";

import { Editor, removeSandbox, sandbox, steps, waitFor, waitForReady } from "./lib.mjs";
import { checkSave, median, TEMP_NAME, temps, versions } from "./save-crash-checks.mjs";

const EDITOR_TRIES = 12;

const boxes = [];
after(() => {
  for (const box of boxes) removeSandbox(box);
});

describe("a save killed midway", () => {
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
