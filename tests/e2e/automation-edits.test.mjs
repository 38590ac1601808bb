// The editor's canvas edits driven through its automation folder: a graph
// built node by node, port by port and wire by wire is what the window shows
// and what an inspection lists; groups, packing, presets and colours go into
// the project; one batch is one undo step and a failing batch changes nothing.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { AutomationDriver, waitForAutomationReady } from "../lib/automation-driver.mjs";
import { ARTIFACTS, Editor, sandbox, sleep, xdotool } from "./lib.mjs";

async function shot(window, name) {
  await xdotool("mousemove", "0", "0");
  await sleep(600);
  mkdirSync(ARTIFACTS, { recursive: true });
  const file = join(ARTIFACTS, `${name}.png`);
  await xdotool("windowactivate", "--sync", window).catch(() => {});
  await new Promise((resolve, reject) => execFile("import", ["-window", window, file], (error) => (error ? reject(error) : resolve())));
  return file;
}

const ok = (reply) => {
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply;
};

describe("canvas edits through the folder", () => {
  let editor;
  let driver;
  let window;
  before(async () => {
    const box = sandbox("automation-edits");
    editor = Editor.start({ args: ["--automation", box.automation], home: box.home });
    await waitForAutomationReady(box.automation);
    driver = new AutomationDriver(box.automation);
    window = await editor.window();
  });
  after(async () => {
    await editor?.kill();
  });

  test("a graph built through the folder is what the inspection lists and the window shows", async () => {
    const built = ok(
      await driver.actions(
        { op: "project.new", name: "Edits" },
        { op: "node.create", id: "src", title: "Source", at: { x: 80, y: 140 } },
        { op: "port.add", nodeId: "src", direction: "outputs", id: "o", name: "rows", type: "list" },
        { op: "node.create", id: "sink", title: "Sink", at: { x: 480, y: 140 } },
        { op: "port.add", nodeId: "sink", direction: "inputs", id: "i", name: "values", type: "float" },
        { op: "edge.connect", id: "w", source: "src", sourceHandle: "o", target: "sink", targetHandle: "i", arrow: "both" },
        { op: "node.create", id: "note", kind: "comment", note: "Built from outside", at: { x: 80, y: 420 } },
        { op: "node.create", id: "grid", kind: "table", at: { x: 480, y: 420 }, table: { rows: 2, columns: 2 } },
        { op: "table.cell", id: "grid", row: 1, column: 2, value: "cell" },
        { op: "group.create", id: "box", members: ["note"], title: "Notes" },
        { op: "graph.inspect" },
      ),
    );
    assert.equal(built.changed, true);
    const inspected = built.results.at(-1).value;
    assert.deepEqual(inspected.nodes.map((node) => node.id).sort(), ["box", "grid", "note", "sink", "src"]);
    assert.deepEqual(
      inspected.edges.map(({ id, arrow, dashed }) => ({ id, arrow, dashed })),
      [{ id: "w", arrow: "both", dashed: true }],
      "a list output into a float input shows dashed",
    );
    await shot(window, "automation-edits-graph");
  });

  test("one batch of edits is one undo step", async () => {
    ok(
      await driver.actions(
        { op: "object.move", id: "sink", to: { x: 700, y: 100 } },
        { op: "node.update", id: "sink", title: "Moved sink" },
        { op: "edge.update", ids: ["w"], arrow: "none" },
      ),
    );
    const undone = ok(await driver.actions({ op: "history.undo" }, { op: "edge.inspect", id: "w" }, { op: "graph.inspect" }));
    assert.equal(undone.results[1].value.arrow, "both");
    const sink = undone.results[2].value.nodes.find((node) => node.id === "sink");
    assert.equal(sink.data.title, "Sink");
    assert.deepEqual(sink.position, { x: 480, y: 140 });
  });

  test("a failing edit applies nothing of its batch", async () => {
    const reply = await driver.actions(
      { op: "node.create", id: "extra" },
      { op: "palette.add", color: "#123456" },
      { op: "port.add", nodeId: "sink", direction: "inputs", name: "values" },
    );
    assert.deepEqual(
      { code: reply.code, index: reply.index, op: reply.op, message: reply.message },
      { code: "CONFLICT", index: 2, op: "port.add", message: "输入端口名称不能重复。" },
    );
    const inspected = ok(await driver.actions({ op: "graph.inspect" }, { op: "library.list" }));
    assert.ok(!inspected.results[0].value.nodes.some((node) => node.id === "extra"));
  });

  test("presets, library groups, packing and colours", async () => {
    const reply = ok(
      await driver.actions(
        { op: "library.group", id: "mine", title: "Mine" },
        { op: "library.save", nodeId: "src", id: "source-preset", groupId: "mine" },
        { op: "palette.add", color: "#ABCDEF" },
        { op: "group.pack", id: "packed", members: ["src", "sink"] },
        { op: "library.list" },
      ),
    );
    const [group, template, colors, packed, listed] = reply.results.map((result) => result.value);
    assert.deepEqual(group, { id: "mine", title: "Mine" });
    assert.equal(template.groupId, "mine");
    assert.deepEqual(colors, ["#abcdef"]);
    assert.deepEqual(packed, { id: "packed", inputs: [], outputs: [] });
    assert.deepEqual(listed.templates.map((entry) => entry.id), ["source-preset"]);
    assert.deepEqual(listed.groups, [{ id: "mine", title: "Mine" }]);
    const opened = ok(await driver.actions({ op: "canvas.open", path: ["packed"] }, { op: "graph.inspect" }));
    const inner = opened.results[1].value.nodes.map((node) => node.id);
    assert.ok(inner.includes("src") && inner.includes("sink"), inner.join());
    await shot(window, "automation-edits-packed");
    ok(await driver.actions({ op: "canvas.open", path: [] }));
    await shot(window, "automation-edits-main");
    assert.deepEqual(driver.leftovers(), []);
  });
});
