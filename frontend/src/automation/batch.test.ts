import { describe, expect, it } from "vitest";
import { newProject } from "../document";
import { runAutomationBatch } from "./batch";
import { newAutomationState } from "./state";

const state = newAutomationState(newProject());

describe("malformed plans", () => {
  it.each([
    ["null (a request file that is not JSON)", null, [""]],
    ["a text", "not json", [""]],
    ["an open plan missing its document", { file: { op: "open", path: "x" } }, ["", "actions"]],
    ["version 2", { version: 2, actions: [{ op: "project.status" }] }, ["version"]],
    ["an extra top-level key", { actions: [{ op: "project.status" }], extra: 1 }, [""]],
    ["an empty action list", { actions: [] }, ["actions"]],
    ["an action without op", { actions: [{ id: "a" }] }, ["actions.0.op"]],
    ["an action whose op is empty", { actions: [{ op: "" }] }, ["actions.0.op"]],
  ])("%s is an invalid batch without index or op", (_name, plan, paths) => {
    const outcome = runAutomationBatch(state, plan);
    expect(outcome.state).toBe(state);
    expect(outcome.replaced).toBe(false);
    const { issues, ...reply } = outcome.reply as { issues: { path: string; message: string }[] };
    expect(reply).toEqual({ ok: false, version: 1, code: "INVALID_BATCH", message: "参数格式无效。" });
    expect(Object.keys(reply)).not.toContain("index");
    expect(issues.map((issue) => issue.path)).toEqual(expect.arrayContaining(paths));
    for (const issue of issues) expect(typeof issue.message).toBe("string");
  });
});

describe("operation lookup", () => {
  it.each(["foo.bar", "constructor", "toString", "__proto__"])("%s is an unknown operation", (op) => {
    const outcome = runAutomationBatch(state, { actions: [{ op }] });
    expect(outcome.reply).toEqual({ ok: false, version: 1, index: 0, op, code: "UNKNOWN_OPERATION", message: "未知操作 " + op });
    expect(outcome.state).toBe(state);
  });
});
