import { Position } from "@xyflow/react";
import { describe, expect, it } from "vitest";
import type { ArrowStyle } from "../document";
import { arrowHead, curvePoint, laneCurves, walkCurve } from "./wireCurves";
import { wireLanePaths } from "./wireStyles";

const right = (x: number, y: number) => ({ x, y, position: "right" });
const left = (x: number, y: number) => ({ x, y, position: "left" });
const rounded = (point: { x: number; y: number }) => ({ x: Math.round(point.x * 1000) / 1000, y: Math.round(point.y * 1000) / 1000 });

describe("the lane curves of a wire", () => {
  it("are the curves the page draws for every arrow style, forwards and backwards", () => {
    const styles: ArrowStyle[] = ["none", "forward", "reverse", "both", "parallel"];
    for (const style of styles) {
      for (const [source, target] of [
        [right(0, 100), left(240, 160)],
        [right(300, 40), left(20, 260)],
        [right(50, 0), left(50, 100)],
        [right(10, 10), left(10, 10)],
      ]) {
        const paths = wireLanePaths(style, {
          sourceX: source.x,
          sourceY: source.y,
          sourcePosition: Position.Right,
          targetX: target.x,
          targetY: target.y,
          targetPosition: Position.Left,
        });
        const drawn = laneCurves(style, source, target).map(({ from, c1, c2, to, start, end }) => ({
          path: `M${from.x},${from.y} C${c1.x},${c1.y} ${c2.x},${c2.y} ${to.x},${to.y}`,
          start,
          end,
        }));
        expect(drawn, `${style} from ${JSON.stringify(source)} to ${JSON.stringify(target)}`).toEqual(paths);
      }
    }
  });

  it("are walked from end to end in segments of about 6 screen pixels", () => {
    const [lane] = laneCurves("none", right(0, 0), left(600, 0));
    const points: { x: number; y: number }[] = [];
    walkCurve(lane, 0.5, (point) => point, (from, to) => {
      if (points.length === 0) points.push(from);
      points.push(to);
      return false;
    });
    // 600 units at half zoom are 300 pixels: 50 segments.
    expect(points.length).toBe(51);
    expect(points[0]).toEqual({ x: 0, y: 0 });
    expect(points[50]).toEqual({ x: 600, y: 0 });
    expect(rounded(curvePoint(lane, 0.5))).toEqual({ x: 300, y: 0 });
    // A walk stops where the visit says so.
    let visits = 0;
    expect(walkCurve(lane, 0.5, (point) => point, () => ++visits === 3)).toBe(true);
    expect(visits).toBe(3);
  });
});

describe("the arrow heads of a lane", () => {
  it("point out of the lane along the curve, their tips on its ends or 5 units short of a Dot", () => {
    const [lane] = laneCurves("both", right(0, 50), left(200, 50));
    // [at its start, at a Dot, tip, arm, other arm, shaft's start]
    for (const [atStart, atDot, tip, leftArm, rightArm, shaft] of [
      [false, false, [200, 50], [193.5, 43.5], [193.5, 56.5], [195, 50]],
      [false, true, [195, 50], [188.5, 43.5], [188.5, 56.5], [190, 50]],
      [true, false, [0, 50], [6.5, 56.5], [6.5, 43.5], [5, 50]],
      [true, true, [5, 50], [11.5, 56.5], [11.5, 43.5], [10, 50]],
    ] as const) {
      const head = arrowHead(lane, atStart, atDot);
      const xy = ([x, y]: readonly [number, number]) => ({ x, y });
      expect([head.tip, head.left, head.right, head.shaft].map(rounded), `${atStart ? "start" : "end"}${atDot ? " at a Dot" : ""}`).toEqual(
        [tip, leftArm, rightArm, shaft].map(xy),
      );
    }
  });

  it("follow a vertical end's direction", () => {
    // A wire into a node's top: it arrives pointing down.
    const [lane] = laneCurves("forward", { x: 0, y: 0, position: "bottom" }, { x: 40, y: 100, position: "top" });
    const head = arrowHead(lane, false, false);
    expect([head.tip, head.shaft].map(rounded)).toEqual([
      { x: 40, y: 100 },
      { x: 40, y: 95 },
    ]);
  });
});
