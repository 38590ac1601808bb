// What the editor takes from its automation folder: a request file that is a
// hard link to a file elsewhere is refused unread and left as it is, a key
// named "__proto__" is no parameter, and a folder that others may write to
// later is named on standard error, once.
import assert from "node:assert/strict";
import { chmodSync, existsSync, linkSync, readdirSync, readFileSync, realpathSync, statSync, unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { AutomationDriver, waitForAutomationReady } from "../lib/automation-driver.mjs";
import { Editor, sandbox, waitFor } from "./lib.mjs";

async function startEditor(name, binary = "vellicor") {
  const box = sandbox(name);
  const editor = Editor.start({ binary, args: ["--automation", box.automation], home: box.home });
  await waitForAutomationReady(box.automation);
  return { box, editor, driver: new AutomationDriver(box.automation) };
}

describe("request files", () => {
  let editor;
  let driver;
  let box;
  const linked = [];
  before(async () => {
    ({ editor, driver, box } = await startEditor("automation-links"));
  });
  after(async () => {
    await editor?.kill();
    // The extra names of files outside the sandbox go; the files stay.
    for (const name of linked) if (existsSync(name)) unlinkSync(name);
  });

  test("a request that is a hard link to a file elsewhere is refused unread and left in place", async () => {
    // A plan that would rename the project if it ran.
    const plan = join(box.dir, "plan.json");
    writeFileSync(plan, JSON.stringify({ actions: [{ op: "project.new", name: "Linked" }] }));
    const targets = [
      ["00000000-0000-4000-8000-000000000001", plan],
      ["00000000-0000-4000-8000-000000000002", "/etc/passwd"],
    ];
    const before = new Map(targets.map(([, target]) => [target, { text: readFileSync(target, "utf8"), stat: statSync(target) }]));
    const sent = [];
    for (const [id, target] of targets) {
      try {
        linkSync(target, join(box.automation, `${id}.request.json`));
      } catch (error) {
        // A system file on another file system than the sandbox cannot be linked.
        if (error.code === "EXDEV" && target === "/etc/passwd") continue;
        throw error;
      }
      linked.push(join(box.automation, `${id}.request.json`), join(box.automation, `${id}.processing.json`));
      sent.push([id, target]);
    }
    assert.ok(sent.length > 0);

    // Requests go in id order: this one comes after the links, and is answered.
    const { reply } = await driver.send({ actions: [{ op: "project.status" }] }, { id: "ffffffff-0000-4000-8000-000000000001" });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    assert.equal(reply.results[0].value.name, "", "the linked plan did not run");

    for (const [id, target] of sent) {
      // Claimed, not answered: the claimed name is one more name of the same file, unchanged.
      const claimed = join(box.automation, `${id}.processing.json`);
      assert.equal(existsSync(join(box.automation, `${id}.response.json`)), false, id);
      assert.equal(existsSync(join(box.automation, `${id}.request.json`)), false, id);
      const now = statSync(claimed);
      assert.equal(now.ino, before.get(target).stat.ino, id);
      assert.equal(now.nlink, 2, id);
      assert.equal(readFileSync(target, "utf8"), before.get(target).text, target);
      assert.equal(statSync(target).mtimeMs, before.get(target).stat.mtimeMs, target);
    }

    // And automation goes on answering.
    assert.equal((await driver.actions({ op: "project.status" })).ok, true);
    assert.deepEqual(
      readdirSync(box.automation)
        .filter((name) => name !== "ready.json")
        .sort(),
      sent.map(([id]) => `${id}.processing.json`),
    );
  });

  test("a parameter key named __proto__ is refused like any unknown key", async () => {
    for (const key of ["__proto__", "constructor", "prototype", "extra"]) {
      const { reply } = await driver.send(`{"actions":[{"op":"project.status","${key}":1}]}`);
      assert.equal(reply.code, "INVALID_PARAMETERS", `${key}: ${JSON.stringify(reply)}`);
      assert.equal(reply.index, 0);
      assert.equal(reply.op, "project.status");
      assert.match(reply.issues[0].message, new RegExp(key));
    }
  });
});

test("a folder that others may write to later is named on standard error once, and serves again once private", async () => {
  // The test build writes the page's console to its output, where each failed poll shows.
  const { box, editor, driver } = await startEditor("automation-later", "vellicor_console");
  const message = `automation folder ${realpathSync(box.automation)} must be owned by the current user and not writable by others; automation is off while it is not\n`;
  const failedPolls = () => editor.output.split("自动化文件夹必须属于当前用户，且其他用户不可写入。").length - 1;
  try {
    assert.equal((await driver.actions({ op: "project.status" })).ok, true);
    for (let round = 0; round < 2; round += 1) {
      chmodSync(box.automation, 0o770);
      const polls = failedPolls();
      await waitFor(() => failedPolls() >= polls + 2, { what: "polls refused while the folder is open to the group" });
      chmodSync(box.automation, 0o700);
      assert.equal((await driver.actions({ op: "project.status" })).ok, true);
    }
    assert.equal(editor.errors.split(message).length, 2, editor.errors);
  } finally {
    await editor.kill();
  }
});
