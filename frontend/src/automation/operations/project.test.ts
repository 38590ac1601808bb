import { describe, expect, it } from "vitest";
import { locationKey, mainLocation, newProject } from "../../document";
import { project as projectDocument, port, task } from "../../document/fixtures/build";
import { failure, run, sampleProject, sampleState, values } from "../fixtures";
import { newAutomationState } from "../state";

const emptyStart = () => ({ ...newAutomationState({ ...newProject(), name: "" }), hasProject: false, location: null });

describe("project.status", () => {
  it("reports the empty start project exactly", () => {
    const outcome = run(emptyStart(), { op: "project.status" });
    expect(outcome.reply).toEqual({
      ok: true,
      version: 1,
      changed: false,
      results: [
        {
          op: "project.status",
          value: {
            name: "",
            location: null,
            view: { tool: "pointer", wireArrow: "forward", focus: false, panel: null, inspectorVisible: true, help: false, library: { query: "", folded: [] } },
            history: { canUndo: false, canRedo: false },
            clipboard: null,
            selection: { nodes: [], edges: [] },
          },
        },
      ],
    });
  });

  it("lists the selection of the open canvas and the clipboard's mode", () => {
    const state = sampleState();
    const [, , status] = values(run(state, { op: "selection.set", nodes: ["a"], edges: ["w1"] }, { op: "clipboard.cut" }, { op: "project.status" }));
    expect(status).toMatchObject({ name: "Sample", selection: { nodes: ["a"], edges: ["w1"] }, clipboard: { mode: "cut", source: mainLocation } });
  });
});

describe("projectless operations", () => {
  it.each(["project.export", "graph.inspect", "project.rename", "history.undo", "selection.set"])("%s without a project is NO_PROJECT", (op) => {
    expect(failure(emptyStart(), { op })).toEqual({ ok: false, version: 1, index: 0, op, code: "NO_PROJECT", message: "没有打开的项目。请先新建或打开项目。" });
  });

  it("runs the rest of the batch once project.new opened a project", () => {
    const outcome = run(emptyStart(), { op: "project.new", name: "E2E" }, { op: "canvas.list" }, { op: "project.rename", name: "Later" });
    expect(values(outcome)).toEqual([{ name: "E2E" }, [{ location: mainLocation, title: "主画布", closed: false }], "Later"]);
    expect(outcome.replaced).toBe(true);
    expect(outcome.reply).toMatchObject({ changed: true });
    expect(outcome.state.hasProject).toBeUndefined();
    expect(outcome.state.history.revision).toBeGreaterThan(1);
  });

  it("canvas.list is empty without a project", () => {
    expect(values(run(emptyStart(), { op: "canvas.list" }))).toEqual([[]]);
  });
});

describe("project.new and project.load", () => {
  const preset = { id: "t1", title: "Preset", kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [port("in", "In")], outputs: [] };
  const libraryPreset = { ...preset, inputs: [port("in", "In"), port("in2", "Other")] };
  const withPreset = projectDocument({ name: "Loaded", templates: [preset], nodes: [task("n", { title: "Preset", templateId: "t1", inputs: [port("in", "In")] })] });

  it.each([
    ["keeps the library by default", {}, 1],
    ["drops it when asked", { keepLibrary: false }, 0],
  ])("project.new %s", (_name, parameters, templates) => {
    const state = { ...sampleState(), project: { ...sampleProject(), templates: [{ ...preset, id: "t1" } as never] } };
    const fresh = run(state, { op: "project.new", name: "  Fresh  ", ...parameters });
    expect(values(fresh)).toEqual([{ name: "Fresh" }]);
    expect(fresh.state.project.templates).toHaveLength(templates);
    expect(fresh.state.history).toEqual({ undo: [], redo: [], revision: 1, sequence: 1 });
    expect(fresh.state.location).toEqual(mainLocation);
    expect(fresh.reply).toMatchObject({ changed: true });
  });

  it("project.new replaces earlier edits of the batch and keeps a copied clipboard without its cut marks", () => {
    const state = sampleState({ view: { ...sampleState().view, panel: "library", help: true, tool: "hand" } });
    const outcome = run(state, { op: "project.rename", name: "X" }, { op: "selection.set", nodes: ["a"] }, { op: "clipboard.cut" }, { op: "project.new" });
    expect(outcome.state.history.undo).toEqual([]);
    expect(outcome.state.clipboard?.cutIds).toBeUndefined();
    expect(outcome.state.clipboard?.fragment.nodes.map((node) => node.id)).toEqual(["a"]);
    expect(outcome.state.view).toMatchObject({ panel: null, help: false, tool: "hand" });
    expect(outcome.state.project.name).toBe("未命名项目");
  });

  it.each([
    ["without a choice", {}, { code: "TEMPLATE_CONFLICT", message: "预定义节点定义不同：Preset" }],
    ["with a document that is not a project", { document: { nodes: [] } }, { code: "INVALID_PROJECT", message: "文件不是 Vellicor 项目。" }],
    ["without a document", { document: undefined }, { code: "INVALID_PARAMETERS", message: "参数格式无效。" }],
    ["with an unknown choice", { templateConflicts: "mine" }, { code: "INVALID_PARAMETERS", message: "参数格式无效。" }],
  ])("project.load fails %s", (_name, parameters, expected) => {
    const state = sampleState({ localTemplates: [libraryPreset as never] });
    expect(failure(state, { op: "project.load", document: withPreset, ...parameters })).toMatchObject({ index: 0, op: "project.load", ...expected });
  });

  it.each([
    ["project", 1],
    ["local", 2],
  ])("project.load with %s presets", (choice, inputs) => {
    const state = sampleState({ localTemplates: [libraryPreset as never] });
    const outcome = run(state, { op: "project.load", document: withPreset, templateConflicts: choice });
    expect(values(outcome)).toEqual([{ name: "Loaded" }]);
    expect(outcome.state.project.templates[0].inputs).toHaveLength(inputs);
    expect(outcome.replaced).toBe(true);
  });
});

describe("project.rename, export and history", () => {
  it("project.rename records a step even for the same name", () => {
    const outcome = run(sampleState(), { op: "project.rename", name: "Sample" });
    expect(values(outcome)).toEqual(["Sample"]);
    expect(outcome.reply).toMatchObject({ changed: true });
    expect(outcome.state.history.undo).toHaveLength(1);
  });

  it.each([[{}], [{ name: "   " }], [{ name: "x", extra: 1 }]])("project.rename refuses %j", (parameters) => {
    expect(failure(sampleState(), { op: "project.rename", ...parameters })).toMatchObject({ code: "INVALID_PARAMETERS", index: 0 });
  });

  it("project.export gives the checked document and changes nothing", () => {
    const state = sampleState();
    const outcome = run(state, { op: "project.export" });
    const [exported] = values(outcome) as { name: string; nodes: unknown[] }[];
    expect(exported.name).toBe("Sample");
    expect(exported.nodes).toHaveLength(6);
    expect(outcome.reply).toMatchObject({ changed: false });
    expect(outcome.state.project).toBe(state.project);
  });

  it("undo with an empty stack changes nothing", () => {
    const outcome = run(sampleState(), { op: "history.undo" }, { op: "history.redo" });
    expect(values(outcome)).toEqual([
      { changed: false, canUndo: false, canRedo: false },
      { changed: false, canUndo: false, canRedo: false },
    ]);
    expect(outcome.reply).toMatchObject({ changed: false });
  });

  it.each([
    ["one batch of edits is one step", [{ op: "project.rename", name: "A" }, { op: "view.viewport", x: 1, y: 2, zoom: 1 }, { op: "project.rename", name: "B" }], 1],
    ["undo and redo inside a batch split it", [{ op: "project.rename", name: "A" }, { op: "history.undo" }, { op: "history.redo" }, { op: "project.rename", name: "B" }], 2],
  ])("%s", (_name, actions, steps) => {
    const outcome = run(sampleState(), ...actions);
    expect(outcome.state.history.undo).toHaveLength(steps);
    expect(outcome.state.project.name).toBe("B");
  });

  it("undo takes back a whole earlier batch and leaves a canvas that vanished", () => {
    const first = run(sampleState(), { op: "canvas.create", id: "extra" }, { op: "project.rename", name: "Renamed" });
    expect(locationKey(first.state.location!)).toBe("extra");
    const undone = run(first.state, { op: "history.undo" });
    expect(values(undone)).toEqual([{ changed: true, canUndo: false, canRedo: true }]);
    expect(undone.state.project.name).toBe("Sample");
    expect(undone.state.project.canvases.map((canvas) => canvas.id)).toEqual(["side"]);
    expect(undone.state.location).toEqual(mainLocation);
    expect(undone.reply).toMatchObject({ changed: true });
  });
});
