import { describe, expect, it } from "vitest";
import { automationOperations } from "../registry";
import { canvasEditOperations } from "./index";
import { fail, run, sampleProject } from "./fixtures";

const names = [
  "node.create", "node.update", "table.cell", "table.resize", "node.delete",
  "object.collapse", "object.move", "object.nudge", "object.align",
  "group.create", "group.update", "group.resize", "group.member", "group.dissolve", "group.pack",
  "port.add", "port.update", "port.remove", "port.reorder",
  "edge.connect", "dot.insert", "edge.update", "edge.remove",
  "library.list", "library.group", "library.create", "library.save", "library.move", "library.remove", "library.view",
  "palette.add", "palette.remove",
];

describe("the canvas-edit operations", () => {
  it("are registered once each under their names", () => {
    expect(canvasEditOperations.map(([op]) => op).sort()).toEqual([...names].sort());
    for (const [op, operation] of canvasEditOperations) expect(automationOperations[op]).toBe(operation);
  });

  it.each(names)("%s refuses an unknown parameter key", (op) => {
    const reply = fail(sampleProject(), { op, zzz: 1 });
    expect(reply.code).toBe("INVALID_PARAMETERS");
    expect(reply.issues).toContainEqual(expect.objectContaining({ path: "" }));
  });

  it.each(names)("%s without an open project", (op) => {
    const outcome = run(sampleProject(), [{ op }], { hasProject: false });
    if (op === "library.list" || op === "library.view") expect(outcome.reply).toMatchObject({ ok: true, changed: false });
    else expect(outcome.reply).toEqual({ ok: false, version: 1, index: 0, op, code: "NO_PROJECT", message: "没有打开的项目。请先新建或打开项目。" });
  });
});
