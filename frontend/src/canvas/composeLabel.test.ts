import { describe, expect, it } from "vitest";
import { joinPieces } from "./composeLabel";

describe("joinPieces", () => {
  it.each([
    [["Adjust", "Input ports", "order: ", "a"], "en", "Adjust Input ports order: a"],
    [["None", "Input ports"], "en", "None Input ports"],
    [["Input ", "2"], "en", "Input 2"],
    [["", "Pan"], "en", "Pan"],
    [["调整", "输入端口", "顺序：", "a"], "zh-CN", "调整输入端口顺序：a"],
  ] as const)("%j in %s", (pieces, language, expected) => {
    expect(joinPieces(pieces, language)).toBe(expected);
  });
});
