import { Position } from "@xyflow/react";
import { describe, expect, it } from "vitest";
import { describeWire, wireLanePaths } from "./wireStyles";

// The first point (M x,y) and last point of a bezier path.
function ends(path: string): [number, number, number, number] {
  const numbers = path.match(/-?\d+(\.\d+)?(e-?\d+)?/g)!.map(Number);
  return [numbers[0], numbers[1], numbers[numbers.length - 2], numbers[numbers.length - 1]];
}

const geometry = (sourceX: number, sourceY: number, targetX: number, targetY: number) => ({
  sourceX,
  sourceY,
  sourcePosition: Position.Right,
  targetX,
  targetY,
  targetPosition: Position.Left,
});

describe("wireLanePaths", () => {
  it("draws a parallel horizontal wire as two lanes 5.5 above and below", () => {
    const [upper, lower] = wireLanePaths("parallel", geometry(0, 100, 200, 100));
    expect(upper).toMatchObject({ end: true, start: false });
    expect(lower).toMatchObject({ start: true, end: false });
    expect(ends(upper.path)).toEqual([0, 94.5, 200, 94.5]);
    expect(ends(lower.path)).toEqual([0, 105.5, 200, 105.5]);
  });

  it("shifts a vertical parallel wire outward only", () => {
    const [first, second] = wireLanePaths("parallel", geometry(50, 0, 50, 100));
    expect(ends(first.path)).toEqual([55.5, 0, 50, 0 + 100]);
    expect(ends(second.path)).toEqual([50, 0, 44.5, 100]);
  });

  it("pushes coinciding ends half a unit apart", () => {
    const [single] = wireLanePaths("forward", geometry(10, 10, 10, 10));
    expect(ends(single.path)).toEqual([10.5, 10, 9.5, 10]);
    const [a, b] = wireLanePaths("parallel", geometry(10, 10, 10, 10));
    expect(ends(a.path)).toEqual([10.5, 4.5, 9.5, 4.5]);
    expect(ends(b.path)).toEqual([10.5, 15.5, 9.5, 15.5]);
  });

  it.each([
    ["none", [[false, false]]],
    ["forward", [[false, true]]],
    ["reverse", [[true, false]]],
    ["both", [[true, true]]],
  ] as const)("gives %s its heads", (style, heads) => {
    expect(wireLanePaths(style, geometry(0, 0, 100, 0)).map((lane) => [lane.start, lane.end])).toEqual(heads);
  });
});

describe("describeWire", () => {
  it("falls back to node titles for unnamed ports", () => {
    const text = describeWire(
      {
        source: { data: { title: "Alpha" } },
        target: { data: { title: "Gamma" } },
        output: { id: "o", name: "", type: "int" },
        input: { id: "i", name: "Beta", type: "int" },
      },
      "both",
    );
    expect(text).toBe("Alpha ↔ Beta");
  });
});
