import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { loadProject } from "./read";
import { createSampleProject } from "./sampleProject";
import type { TaskNode } from "./types";
import { serializeProject } from "./write";

afterEach(() => setLanguage("zh-CN"));

describe("createSampleProject", () => {
  it("lays out the frame, the nodes and the wires", () => {
    setLanguage("en");
    const sample = createSampleProject();
    expect(sample.nodes.map((node) => [node.id, node.position, node.parentId])).toEqual([
      ["group-transform", { x: 328, y: 56 }, undefined],
      ["source", { x: 12, y: 121 }, undefined],
      ["parameters", { x: 12, y: 310 }, undefined],
      ["filter", { x: 24, y: 46 }, "group-transform"],
      ["merge", { x: 24, y: 257 }, "group-transform"],
      ["output", { x: 694, y: 205 }, undefined],
    ]);
    expect(sample.nodes[0]).toMatchObject({ width: 272, height: 397, data: { title: "Data transformation" } });
    expect(sample.nodes.filter((node) => node.selected).map((node) => node.id)).toEqual(["filter"]);
    expect(sample.edges.map((edge) => [edge.id, edge.source, edge.sourceHandle, edge.target, edge.targetHandle, edge.arrow])).toEqual([
      ["source-filter", "source", "rows", "filter", "rows", "forward"],
      ["parameters-filter", "parameters", "limit", "filter", "limit", "forward"],
      ["parameters-merge", "parameters", "settings", "merge", "settings", "forward"],
      ["filter-output", "filter", "result", "output", "result", "forward"],
      ["merge-output", "merge", "result", "output", "note", "forward"],
    ]);
    expect(sample).toMatchObject({ name: "Data processing example", templates: [], libraryGroups: [], customColors: [], canvases: [] });
    expect(sample).not.toHaveProperty("title");
    expect(sample).not.toHaveProperty("viewport");
    expect((sample.nodes as TaskNode[]).slice(1).every((node) => node.data.templateId === undefined)).toBe(true);
  });

  it.each([
    ["en", ["Data Source", "Parameters", "Filter Records", "Merge Data", "Output"], ["Records", "Limit", "Condition"], ["Result", "Note"], "Data processing example"],
    ["zh-CN", ["数据源", "参数配置", "筛选记录", "合并数据", "结果输出"], ["记录", "上限", "条件"], ["结果", "说明"], "数据处理示例"],
  ] as const)("speaks %s", (language, titles, filterInputs, outputInputs, name) => {
    setLanguage(language);
    const sample = createSampleProject();
    const tasks = sample.nodes.slice(1) as TaskNode[];
    expect(tasks.map((node) => node.data.title)).toEqual(titles);
    expect(tasks[2].data.inputs.map((entry) => entry.name)).toEqual(filterInputs);
    expect(tasks[4].data.inputs.map((entry) => entry.name)).toEqual(outputInputs);
    expect(tasks[2].data.inputs.map((entry) => entry.id)).toEqual(["rows", "limit", "condition"]);
    expect(sample.name).toBe(name);
  });

  it("is a readable document that writes and reads back unchanged", () => {
    const sample = createSampleProject();
    const text = serializeProject(sample, true);
    expect(serializeProject(loadProject(JSON.parse(text)), true)).toBe(text);
  });
});
