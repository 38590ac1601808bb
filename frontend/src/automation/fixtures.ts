// Test states for the automation operations: a small project and helpers
// that run a batch and unwrap its reply.
import { expect } from "vitest";
import { frame, packedGraph, port, project, task, wire } from "../document/fixtures/build";
import { loadProject, type Project } from "../document";
import { runAutomationBatch, type AutomationBatchOutcome } from "./batch";
import type { AutomationFailure, AutomationSuccess } from "./protocol";
import { newAutomationState, type AutomationState } from "./state";

/**
 * Main canvas "Main": a -> b (int to int), a -> d (int to text), comment c in
 * the collapsed frame f, packed node p; independent canvas "side" titled Side
 * with node s.
 */
export function sampleProject(): Project {
  return loadProject(
    project({
      name: "Sample",
      title: "Main",
      nodes: [
        task("a", { title: "Alpha", outputs: [port("o", "out", "int")] }, { position: { x: 10, y: 20 } }),
        task("b", { title: "Beta", inputs: [port("i", "in", "int")] }, { position: { x: 400, y: 20 } }),
        task("d", { title: "Delta", inputs: [port("i", "in", "string")] }, { position: { x: 400, y: 300 } }),
        frame("f", { position: { x: 0, y: 500 }, data: { title: "Box", color: "#6edec4", collapsed: true, opacity: 0.5 } }),
        task("c", { kind: "comment", title: "Note", note: "findme", inputs: [port("ci", "", "string")], outputs: [port("co", "", "string")] }, { parentId: "f", position: { x: 24, y: 46 } }),
        task("p", { title: "Packed", subgraph: packedGraph([port("pi", "x", "int")], [port("po", "y", "int")]), inputs: [port("pi", "x", "int")], outputs: [port("po", "y", "int")] }, { position: { x: 800, y: 20 } }),
      ],
      edges: [wire("w1", "a", "o", "b", "i"), wire("w2", "a", "o", "d", "i")],
      canvases: [{ id: "side", title: "Side", graph: { nodes: [task("s", { title: "Sigma" })], edges: [] } }],
    }),
  );
}

export function sampleState(extra: Partial<AutomationState> = {}): AutomationState {
  return { ...newAutomationState(sampleProject()), ...extra };
}

export function run(state: AutomationState, ...actions: Record<string, unknown>[]): AutomationBatchOutcome {
  return runAutomationBatch(state, { actions });
}

/** The result values of a batch that must succeed. */
export function values(outcome: AutomationBatchOutcome): unknown[] {
  expect(outcome.reply).toMatchObject({ ok: true });
  return (outcome.reply as AutomationSuccess).results.map((result) => result.value);
}

/** The failure of a batch that must fail, with the state left as it was. */
export function failure(state: AutomationState, ...actions: Record<string, unknown>[]): AutomationFailure {
  const outcome = run(state, ...actions);
  expect(outcome.reply.ok).toBe(false);
  expect(outcome.state).toBe(state);
  expect(outcome.replaced).toBe(false);
  return outcome.reply as AutomationFailure;
}
