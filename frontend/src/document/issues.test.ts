import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { describeNodeIssue, schemaIssueMessage, valueAtPath } from "./issues";

afterEach(() => setLanguage("zh-CN"));

describe("describeNodeIssue", () => {
  it.each([
    ["a title and id", "group", { id: "a1", title: "A" }, '未知节点类型 "group" · A (a1)'],
    ["the data title first", "x", { id: "a1", title: "Own", data: { title: "  Data  " } }, '未知节点类型 "x" · Data (a1)'],
    ["a null data title", "x", { id: "a1", title: "Own", data: { title: null } }, '未知节点类型 "x" · Own (a1)'],
    ["a title equal to the id", "x", { id: "n", data: { title: "n" } }, '未知节点类型 "x" · n'],
    ["an empty title", "x", { id: "n", data: { title: "" } }, '未知节点类型 "x" · n'],
    ["no name at all", 5, {}, "未知节点类型 5"],
    ["a record value", { a: 1 }, { id: "n" }, "未知节点类型 ? · n"],
    ["a list value", [1], { id: "n" }, "未知节点类型 ? · n"],
    ["an absent value", undefined, { id: "n" }, "未知节点类型 ? · n"],
    ["a null value", null, { id: "n" }, "未知节点类型 null · n"],
    ["a string with quotes", 'a"b', "not a node", '未知节点类型 "a\\"b"'],
    ["a long title, id and value cut", "t".repeat(1000), { id: "i".repeat(1000), data: { title: "x".repeat(1000) } }, `未知节点类型 "${"t".repeat(299)}… · ${"x".repeat(300)}… (${"i".repeat(300)}…)`],
  ])("%s", (_, value, node, expected) => {
    expect(describeNodeIssue("未知节点类型 ", value, node)).toBe(expected);
  });

  it("translates the prefix when made", () => {
    setLanguage("en");
    expect(describeNodeIssue("不支持的节点类型 ", "shape", { id: "a" })).toBe('Unsupported node kind "shape" · a');
  });
});

describe("valueAtPath", () => {
  it("follows own members only", () => {
    const value = { a: [{ b: 1 }] };
    expect(valueAtPath(value, ["a", 0, "b"])).toBe(1);
    expect(valueAtPath(value, ["a", 1, "b"])).toBeUndefined();
    expect(valueAtPath(value, ["a", "length"])).toBe(1);
    expect(valueAtPath(value, ["toString"])).toBeUndefined();
    expect(valueAtPath("text", ["length"])).toBeUndefined();
  });
});

describe("schemaIssueMessage", () => {
  it("answers for the first issue that matches a rule, not the first issue", () => {
    const document = { nodes: [{ id: "n1" }, { id: "n2", type: "task", data: { kind: "shape", title: "Two" } }] };
    const issues = [
      { path: ["nodes", 0, "data", "color"], notAllowed: false, message: "bad colour" },
      { path: ["nodes", 1, "data", "kind"], notAllowed: true, message: "不支持的节点类型 " },
    ];
    expect(schemaIssueMessage(issues, document)).toBe('不支持的节点类型 "shape" · Two (n2)');
    expect(schemaIssueMessage(issues.slice(0, 1), document)).toBeUndefined();
  });

  it("takes a refused format or version only as a value-not-allowed issue", () => {
    const issue = (notAllowed: boolean) => ({ path: ["templates", 0, "version"], notAllowed, message: "节点文件版本号无效。" });
    expect(schemaIssueMessage([issue(false)], {})).toBeUndefined();
    expect(schemaIssueMessage([issue(true)], {})).toBe("节点文件版本号无效。");
  });

  it("finds the owner of an unknown type and of a template kind", () => {
    const document = { nodes: [{ id: "g", type: "group", title: "G" }], templates: [{ id: "t", title: "T", kind: "x" }] };
    expect(schemaIssueMessage([{ path: ["nodes", 0, "type"], notAllowed: false, message: "未知节点类型 " }], document)).toBe('未知节点类型 "group" · G (g)');
    expect(schemaIssueMessage([{ path: ["templates", 0, "kind"], notAllowed: true, message: "不支持的节点类型 " }], document)).toBe('不支持的节点类型 "x" · T (t)');
  });
});
