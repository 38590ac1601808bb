import { describe, expect, it } from "vitest";
import { builtinFiles, builtinFolders, builtinLibrary, isBuiltinFolderPath, isBuiltinId } from "./builtinLibrary";

describe("built-in library", () => {
  it("holds the ten node files of the folder Basic in order", () => {
    expect(builtinLibrary().folders).toEqual(["Basic"]);
    expect(builtinFolders).toEqual(["Basic"]);
    expect(builtinFiles.map((file) => file.path)).toEqual([
      "Basic/01-source.json",
      "Basic/02-parameters.json",
      "Basic/03-filter.json",
      "Basic/04-merge.json",
      "Basic/05-math.json",
      "Basic/06-output.json",
      "Basic/07-comment.json",
      "Basic/08-image.json",
      "Basic/09-table.json",
      "Basic/10-dot.json",
    ]);
    expect(builtinFiles.every((file) => file.group === "Basic")).toBe(true);
    expect(builtinFiles.map((file) => file.definition.titleZh)).toEqual([
      "数据源",
      "参数配置",
      "筛选记录",
      "合并数据",
      "数值计算",
      "结果输出",
      undefined,
      "图片节点",
      "表格节点",
      undefined,
    ]);
  });

  it.each([
    ["Basic", true],
    ["basic", true],
    ["BASIC/Shapes", true],
    ["Basic/01-source.json", true],
    ["Basics", false],
    ["Other/Basic", false],
    ["", false],
  ])("isBuiltinFolderPath(%j) is %s", (path, expected) => {
    expect(isBuiltinFolderPath(path)).toBe(expected);
  });

  it.each([
    ["dot", true],
    ["table", true],
    ["Dot", false],
    [" dot", false],
    ["node-1", false],
  ])("isBuiltinId(%j) is %s", (id, expected) => {
    expect(isBuiltinId(id)).toBe(expected);
  });
});
