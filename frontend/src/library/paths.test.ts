import { describe, expect, it } from "vitest";
import { nodeText } from "./fixtures/nodes";
import { baseName, checkDefinitionUnique, checkSameDefinition, collectIdentities, joinPath, parentPath, parseNodeText, splitLibraryPath } from "./paths";

const pathMessage = "节点库路径包含无效的文件夹或文件名。";

describe("library paths", () => {
  it.each([
    ["a/b.json", ["a", "b.json"]],
    ["Basic", ["Basic"]],
    ["名字/a b.json", ["名字", "a b.json"]],
    ["a/x\u0085.json", ["a", "x\u0085.json"]],
  ])("splits %j", (path, parts) => {
    expect(splitLibraryPath(path)).toEqual(parts);
  });

  it.each(["", "a//b.json", "/a.json", "a/", ".a/b.json", "a./b.json", "a /b.json", "a\\b.json", "x?.json", "a\tb/x.json", "a:b", "a*", 'a"', "a<b", "a>b", "a|b", "..", "../x.json"])(
    "refuses %j",
    (path) => {
      expect(() => splitLibraryPath(path)).toThrow(pathMessage);
    },
  );

  it("names the parts of a path", () => {
    expect([baseName("a/b/c.json"), parentPath("a/b/c.json"), baseName("c.json"), parentPath("c.json")]).toEqual(["c.json", "a/b", "c.json", ""]);
    expect([joinPath("", "x.json"), joinPath("a/b", "x.json")]).toEqual(["x.json", "a/b/x.json"]);
  });
});

describe("node file texts", () => {
  it("reads past leading white space and byte-order marks, and names bad JSON without the parser's detail", () => {
    expect(parseNodeText("\ufeff\ufeff \n{\"id\":\"a\"}")).toEqual({ id: "a" });
    expect(() => parseNodeText("{")).toThrow(/^节点文件不是有效的 JSON。$/);
  });

  it("collects the identities of the texts that have them", () => {
    expect(collectIdentities([nodeText("a", "A"), "not json", "[1]", '{"id":1,"title":"x"}', '{"id":"b","title":"B"}'])).toEqual([
      { id: "a", title: "A" },
      { id: "b", title: "B" },
    ]);
  });
});

describe("definition uniqueness", () => {
  const sameId = "节点库已存在同 ID 定义，请刷新后再试。";
  const sameTitle = "节点库中已有同名节点，请使用其他名称。";
  it.each([
    ["a free id and title", nodeText("a", "Alpha"), [nodeText("b", "Beta"), "garbage"], undefined],
    ["the id of another title", nodeText("a", "Alpha"), [nodeText("a", "Other")], sameId],
    ["an id clash before a title clash in an earlier file", nodeText("a", "Beta"), [nodeText("b", "Beta"), nodeText("a", "Other")], sameId],
    ["a title taken in another case with blanks", nodeText("a", "  beta "), [nodeText("b", "BETA")], sameTitle],
    ["a reserved English title", nodeText("a", " data SOURCE "), [], sameTitle],
    ["a reserved Chinese title", nodeText("a", "数据源"), [], sameTitle],
    ["contents that are not JSON", "{", [], "节点文件不是有效的 JSON。"],
  ])("%s", (_, contents, others, message) => {
    const check = () => checkDefinitionUnique(contents, others);
    if (message === undefined) expect(check).not.toThrow();
    else expect(check).toThrow(message);
  });

  it("requires the current file to define the same id", () => {
    const changed = "待保存节点的库文件已变化，请刷新后再试。";
    expect(() => checkSameDefinition(nodeText("a", "New"), nodeText("a", "Old"))).not.toThrow();
    expect(() => checkSameDefinition(nodeText("a", "New"), undefined)).toThrow(changed);
    expect(() => checkSameDefinition(nodeText("a", "New"), nodeText("b", "Old"))).toThrow(changed);
  });
});
