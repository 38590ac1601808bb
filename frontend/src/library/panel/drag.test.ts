import { describe, expect, it } from "vitest";
import { hasLibraryDrag, libraryDragType, readLibraryDragPaths, setLibraryDragPaths } from "./drag";

function transfer() {
  const data = new Map<string, string>();
  return {
    effectAllowed: "none" as DataTransfer["effectAllowed"],
    get types() {
      return [...data.keys()];
    },
    setData: (type: string, value: string) => void data.set(type, value),
    getData: (type: string) => data.get(type) ?? "",
  };
}

describe("library drag data", () => {
  it("carries the paths under its own type and allows copy and move", () => {
    const dragged = transfer();
    expect(hasLibraryDrag(dragged)).toBe(false);
    setLibraryDragPaths(dragged, ["A/x.json", "Basic/:dot"]);
    expect(hasLibraryDrag(dragged)).toBe(true);
    expect(dragged.effectAllowed).toBe("copyMove");
    expect(readLibraryDragPaths(dragged)).toEqual(["A/x.json", "Basic/:dot"]);
  });

  it.each([
    ["nothing", undefined, []],
    ["text that is not JSON", "A/x.json", []],
    ["a JSON object", '{"path":"A/x.json"}', []],
    ["a list with other values", '["a.json", 3, null, "b.json"]', ["a.json", "b.json"]],
  ])("reads %s as %j", (_name, value, expected) => {
    const dropped = transfer();
    if (value !== undefined) dropped.setData(libraryDragType, value);
    expect(readLibraryDragPaths(dropped)).toEqual(expected);
  });
});
