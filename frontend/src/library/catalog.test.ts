import { describe, expect, it } from "vitest";
import { builtinEntries } from "../document";
import { buildLibraryCatalog } from "./catalog";
import { nodeText, scanOf } from "./fixtures/nodes";

const builtinCopy = JSON.stringify({ id: "math", title: "Numeric Operation" });

describe("library catalog", () => {
  it("lists the built-ins, then the files in locale order; the first of a duplicate id wins", () => {
    const catalog = buildLibraryCatalog(
      scanOf({
        "b/two.json": nodeText("dup", "Second"),
        "B.json": nodeText("upper", "Upper"),
        "a.json": nodeText("lower", "Lower"),
        "a/one.json": nodeText("dup", "First"),
      }),
    );
    expect(catalog.entries.slice(0, builtinEntries.length)).toEqual(builtinEntries);
    expect(catalog.entries.slice(builtinEntries.length).map((entry) => entry.path)).toEqual(["a.json", "a/one.json", "B.json"]);
    expect(catalog.errors).toEqual([{ path: "b/two.json", id: "dup", message: "两个节点文件的 ID 相同，请删除其中一个：a/one.json, b/two.json" }]);
  });

  it("drops groupId from definitions and passes over stored copies of built-ins silently", () => {
    const catalog = buildLibraryCatalog(scanOf({ "math.json": builtinCopy, "a.json": nodeText("a", "A", { groupId: "library-x" }) }));
    const files = catalog.entries.slice(builtinEntries.length);
    expect(files.map((entry) => entry.path)).toEqual(["a.json"]);
    expect(files[0].definition).not.toHaveProperty("groupId");
    expect(catalog.errors).toEqual([]);
  });

  it("turns unreadable, non-JSON, invalid and badly named files into issues", () => {
    const catalog = buildLibraryCatalog(
      scanOf({ "bad.json": "{", "a?.json": nodeText("q", "Q"), "shape.json": JSON.stringify({ id: "s", title: "S", kind: 5 }) }, [], ["gone.json"]),
    );
    expect(catalog.errors.map(({ path, id, message }) => [path, id, message === "节点文件无法读取" || message === "节点文件不是有效的 JSON。" || message === "节点库路径包含无效的文件夹或文件名。" ? message : "schema"])).toEqual([
      ["gone.json", undefined, "节点文件无法读取"],
      ["a?.json", undefined, "节点库路径包含无效的文件夹或文件名。"],
      ["bad.json", undefined, "节点文件不是有效的 JSON。"],
      ["shape.json", "s", "schema"],
    ]);
    expect(catalog.entries).toHaveLength(builtinEntries.length);
  });

  it("keeps an empty Presets folder out of the folders until something lies below it", () => {
    expect(buildLibraryCatalog(scanOf({}, ["Presets", "b", "A"])).folders).toEqual(["A", "b", "Basic"]);
    expect(buildLibraryCatalog(scanOf({}, ["Presets", "Presets/x"])).folders).toEqual(["Basic", "Presets", "Presets/x"]);
    expect(buildLibraryCatalog(scanOf({ "Presets/p.json": nodeText("p", "P") }, ["Presets", "Basic"])).folders).toEqual(["Basic", "Presets"]);
  });
});
