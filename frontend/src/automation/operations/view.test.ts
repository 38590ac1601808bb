import { describe, expect, it } from "vitest";
import { failure, run, sampleState, values } from "../fixtures";
import { defaultAutomationView } from "../state";

describe("view.set", () => {
  it.each([
    ["replaces the given keys", { tool: "hand", wireArrow: "both", focus: true }, { tool: "hand", wireArrow: "both", focus: true }],
    ["shows the inspector with its panel", { panel: "inspector" }, { panel: "inspector", inspectorVisible: true }],
    ["keeps a hidden inspector when told", { panel: "inspector", inspectorVisible: false }, { panel: "inspector", inspectorVisible: false }],
    ["closes the panel with null", { panel: null }, { panel: null }],
    ["opens the help", { help: true }, { help: true }],
  ])("%s", (_name, parameters, expected) => {
    const start = sampleState({ view: { ...defaultAutomationView(), panel: "library", inspectorVisible: false } });
    const outcome = run(start, { op: "view.set", ...parameters });
    expect(values(outcome)).toEqual([{ ...start.view, ...expected }]);
    expect(outcome.state.view).toEqual({ ...start.view, ...expected });
    expect(outcome.state.project).toBe(start.project);
    expect(outcome.reply).toMatchObject({ changed: false });
  });

  it.each([[{ tool: "pen" }], [{ panel: "search" }], [{ focus: "yes" }], [{ zoom: 1 }]])("refuses %j", (parameters) => {
    expect(failure(sampleState(), { op: "view.set", ...parameters })).toMatchObject({ code: "INVALID_PARAMETERS", message: "参数格式无效。" });
  });
});

describe("viewport operations", () => {
  it.each([
    ["view.viewport stores it as given", [{ op: "view.viewport", x: 3, y: -4, zoom: 0.5 }], { x: 3, y: -4, zoom: 0.5 }],
    ["view.pan moves from the home viewport", [{ op: "view.pan", x: 30, y: -20 }], { x: 30, y: -20, zoom: 1 }],
    ["view.pan moves from the stored viewport", [{ op: "view.viewport", x: 10, y: 10, zoom: 2 }, { op: "view.pan", x: 5, y: 5 }], { x: 15, y: 15, zoom: 2 }],
    ["view.zoom keeps the centre of the default view", [{ op: "view.zoom", zoom: 2 }], { x: -500, y: -350, zoom: 2 }],
    ["view.zoom with a size of its own", [{ op: "view.zoom", zoom: 0.5, width: 200, height: 100 }], { x: 50, y: 25, zoom: 0.5 }],
  ])("%s", (_name, actions, viewport) => {
    const outcome = run(sampleState(), ...actions);
    expect(values(outcome).at(-1)).toEqual(viewport);
    expect(outcome.state.project.viewport).toEqual(viewport);
    expect(outcome.reply).toMatchObject({ changed: true });
    expect(outcome.state.history.undo).toHaveLength(0);
  });

  it("stores an equal viewport again and still reports a change", () => {
    const first = run(sampleState(), { op: "view.viewport", x: 1, y: 1, zoom: 1 });
    const again = run(first.state, { op: "view.viewport", x: 1, y: 1, zoom: 1 });
    expect(again.reply).toMatchObject({ changed: true });
    expect(again.state.project).not.toBe(first.state.project);
  });

  it.each([
    ["view.viewport", { x: 0, y: 0, zoom: 4 }],
    ["view.viewport", { x: 0, y: 0 }],
    ["view.zoom", { zoom: 0.1 }],
    ["view.zoom", { zoom: 1, width: 0 }],
    ["view.pan", { x: 1 }],
    ["view.fit", { height: -1 }],
  ])("%s refuses %j", (op, parameters) => {
    expect(failure(sampleState(), { op, ...parameters })).toMatchObject({ code: "INVALID_PARAMETERS" });
  });

  it.each(["view.viewport", "view.pan", "view.zoom", "view.fit"])("%s needs an open canvas", (op) => {
    const parameters = op === "view.viewport" ? { x: 0, y: 0, zoom: 1 } : op === "view.pan" ? { x: 0, y: 0 } : op === "view.zoom" ? { zoom: 1 } : {};
    expect(failure(sampleState({ location: null }), { op, ...parameters })).toMatchObject({ code: "NO_CANVAS" });
  });
});

describe("view.fit", () => {
  it("fits the visible nodes", () => {
    const outcome = run(sampleState(), { op: "view.fit", width: 2000, height: 1400 });
    const [viewport] = values(outcome) as { zoom: number }[];
    expect(viewport.zoom).toBeGreaterThan(0.12);
    expect(viewport.zoom).toBeLessThanOrEqual(1.04);
    expect(outcome.state.project.viewport).toEqual(viewport);
    expect(outcome.reply).toMatchObject({ changed: true });
  });

  it("an empty canvas gets the home viewport", () => {
    const outcome = run(sampleState(), { op: "canvas.create", id: "blank" }, { op: "view.fit" });
    expect(values(outcome)[1]).toEqual({ x: 0, y: 0, zoom: 1 });
  });

  it("with selection and nothing selected stores nothing", () => {
    const outcome = run(sampleState(), { op: "view.fit", selection: true });
    expect(values(outcome)).toEqual([{ x: 0, y: 0, zoom: 1 }]);
    expect(outcome.reply).toMatchObject({ changed: false });
    expect(outcome.state.project.viewport).toBeUndefined();
  });

  it("with selection fits the selected nodes", () => {
    const whole = values(run(sampleState(), { op: "view.fit" }))[0];
    const one = values(run(sampleState(), { op: "selection.set", nodes: ["b"] }, { op: "view.fit", selection: true }))[1];
    expect(one).not.toEqual(whole);
  });
});
