import { describe, expect, it, vi } from "vitest";
import * as documentModule from "../document";

vi.mock("../document", async (original) => {
  const real = await original<typeof documentModule>();
  return { ...real, loadProject: vi.fn(real.loadProject), normalizeTemplates: vi.fn(real.normalizeTemplates) };
});

const { runAutomationBatch } = await import("./batch");
const { sampleState } = await import("./fixtures");

describe("the document check of a batch", () => {
  it.each([
    ["a batch of edits checks the project once", Array.from({ length: 50 }, (_, index) => ({ op: "project.rename", name: `N${index}` })), 1],
    ["a batch of viewport moves checks it once", Array.from({ length: 50 }, () => ({ op: "view.pan", x: 1, y: 1 })), 1],
    ["a batch that only reads never checks it", [{ op: "project.status" }, { op: "graph.inspect" }, { op: "selection.set", nodes: ["a"] }], 0],
  ])("%s", (_name, actions, checks) => {
    const state = sampleState();
    vi.mocked(documentModule.loadProject).mockClear();
    vi.mocked(documentModule.normalizeTemplates).mockClear();
    expect(runAutomationBatch(state, { actions }).reply.ok).toBe(true);
    expect(vi.mocked(documentModule.loadProject)).toHaveBeenCalledTimes(checks);
    expect(vi.mocked(documentModule.normalizeTemplates)).not.toHaveBeenCalled();
  });
});
