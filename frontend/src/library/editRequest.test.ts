import { describe, expect, it } from "vitest";
import { checkEditRequest } from "./editRequest";
import { nodeText } from "./fixtures/nodes";
import type { LibraryEditRequest } from "./types";

const readOnly = "系统节点分组为只读。";
const pathMessage = "节点库路径包含无效的文件夹或文件名。";
const math = JSON.stringify({ format: "vellicor-node", version: 1, id: "math", title: "Mine", kind: "io", glyph: "math", color: "#eeb76b", opacity: 1, inputs: [], outputs: [] });

describe("edit request check", () => {
  it.each<[string, LibraryEditRequest, string | undefined]>([
    ["a write of a node file", { action: "write", path: "A/a.json", contents: nodeText("a", "A") }, undefined],
    ["a folder in the system group", { action: "folder", path: "BASIC/x" }, readOnly],
    ["a write into the system group", { action: "write", path: "basic/x.json", contents: nodeText("a", "A") }, readOnly],
    ["a remove in the system group", { action: "remove", path: "Basic/x.json" }, undefined],
    ["a move out of the system group", { action: "move", path: "Basic/x.json", destination: "x.json" }, undefined],
    ["a move into the system group", { action: "move", path: "x.json", destination: "Basic/x.json" }, readOnly],
    ["a destination key without a text", { action: "replace", path: "x.json", destination: undefined }, pathMessage],
    ["an invalid destination", { action: "move", path: "x.json", destination: "../x.json" }, pathMessage],
    ["an unknown action", { action: "erase" as never, path: "x.json" }, "未知的节点库操作。"],
    ["an unknown action with a bad path", { action: "erase" as never, path: "a//x.json" }, pathMessage],
    ["an unknown action in the system group", { action: "erase" as never, path: "Basic/x.json" }, readOnly],
    ["contents that are not JSON", { action: "write", path: "x.json", contents: "nope" }, "节点文件不是有效的 JSON。"],
    ["contents naming a built-in id", { action: "write", path: "x.json", contents: math }, readOnly],
    ["contents that are no node definition", { action: "write", path: "x.json", contents: '{"id":"a"}' }, "*"],
  ])("%s", (_, request, message) => {
    const check = () => checkEditRequest(request);
    if (message === undefined) expect(check).not.toThrow();
    else if (message === "*") expect(check).toThrow();
    else expect(check).toThrow(message);
  });
});
