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

describe("the end check and telemetry", () => {
  it("a changed project that breaks a document rule fails with the last action's index and op", async () => {
    const { sampleState } = await import("./fixtures");
    const start = sampleState();
    const broken = { ...start, project: { ...start.project, edges: [...start.project.edges, { id: "bad", source: "a", sourceHandle: "nope", target: "b", targetHandle: "i", arrow: "forward" as const }] } };
    const outcome = runAutomationBatch(broken, { actions: [{ op: "project.status" }, { op: "project.rename", name: "X" }, { op: "canvas.list" }] });
    expect(outcome.reply).toMatchObject({ ok: false, index: 2, op: "canvas.list", code: "INVALID_PROJECT" });
    expect(outcome.state).toBe(broken);
    // Reading alone does not check the document.
    expect(runAutomationBatch(broken, { actions: [{ op: "project.status" }] }).reply.ok).toBe(true);
  });

  it("counts the feature once per batch, malformed batches too", async () => {
    const { setTelemetryClient } = await import("../telemetry/telemetry");
    const features: string[] = [];
    setTelemetryClient({ record: () => {}, feature: (name) => features.push(name), error: () => {}, operation: () => {} });
    runAutomationBatch(state, { actions: [{ op: "project.status" }, { op: "canvas.list" }] });
    runAutomationBatch(state, null);
    runAutomationBatch(state, { actions: [{ op: "foo.bar" }] });
    expect(features).toEqual(["automation", "automation", "automation"]);
  });
});

describe("parameter keys", () => {
  // A request's plan as the page receives it: parsed from JSON text, where
  // "__proto__" is a key like any other.
  const plan = (key: string) => JSON.parse(`{"actions":[{"op":"project.status","${key}":1}]}`);

  it.each(["constructor", "__proto__", "prototype", "toString", "hasOwnProperty", "extra"])("an unknown key %s is refused whatever its name", (key) => {
    const outcome = runAutomationBatch(state, plan(key));
    expect(outcome.state).toBe(state);
    expect(outcome.reply).toMatchObject({ ok: false, version: 1, index: 0, op: "project.status", code: "INVALID_PARAMETERS", message: "参数格式无效。" });
    const { issues } = outcome.reply as { issues: { path: string; message: string }[] };
    expect(issues).toHaveLength(1);
    expect(issues[0].message).toContain(key);
  });
});
