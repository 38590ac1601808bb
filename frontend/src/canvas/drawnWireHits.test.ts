import { describe, expect, it } from "vitest";
import type { ArrowStyle } from "../document";
import { wireInteractionWidth } from "./display";
import { drawnWireAt, drawnWiresInMarquee, type DrawnCard, type DrawnScene } from "./drawnWireHits";
import { shapeOfWire } from "./farShapes";
import { dotReach } from "./hitTesting";

/** A wire drawn from a node's right side at (x1, y1) to another's left side at (x2, y2), in flow units. */
const wire = (id: string, x1: number, y1: number, x2: number, y2: number, arrow: ArrowStyle = "forward") =>
  shapeOfWire({ id, source: "", target: "", data: { arrow } }, { x: x1, y: y1, position: "right" }, { x: x2, y: y2, position: "left" });

const w = wire("w", 0, 100, 400, 100);
const v = wire("v", 0, 120, 400, 120);
const p = wire("p", 0, 100, 400, 100, "parallel");
const dot: DrawnCard = { id: "dot", x: 188, y: 88, width: 24, height: 24 };
const card: DrawnCard = { id: "card", x: 180, y: 130, width: 60, height: 40 };

/** A scene whose flow origin lies at client (100, 50). */
const scene = (zoom: number, wires: DrawnScene["wires"], cards: DrawnCard[] = []): DrawnScene => ({ wires, cards, origin: { x: 100, y: 50 }, zoom });
/** The client point of a flow point in the scene. */
const at = (drawn: DrawnScene, x: number, y: number) => ({ x: 100 + x * drawn.zoom, y: 50 + y * drawn.zoom });

describe("the wire under a point, on wires drawn as shapes", () => {
  const band = (zoom: number) => (wireInteractionWidth / 2) * zoom;
  // [case, scene, flow point, reach in client pixels, excluded card, wire found]
  const cases: [string, DrawnScene, [number, number], number, string | undefined, string | undefined][] = [
    ["a Dot's centre 11 pixels from a wire at zoom 1", scene(1, [w]), [200, 111], dotReach(1), undefined, "w"],
    ["13 pixels away at zoom 1", scene(1, [w]), [200, 113], dotReach(1), undefined, undefined],
    ["7.5 pixels away at zoom 0.2 (the reach is 8 pixels there)", scene(0.2, [w]), [200, 137.5], dotReach(0.2), undefined, "w"],
    ["8.5 pixels away at zoom 0.2", scene(0.2, [w]), [200, 142.5], dotReach(0.2), undefined, undefined],
    ["exactly on the reach", scene(1, [w]), [200, 112], dotReach(1), undefined, "w"],
    ["a point on a card drawn over the wire", scene(0.25, [w], [dot]), [200, 100], dotReach(0.25), undefined, undefined],
    ["the same point when that card is the dragged Dot", scene(0.25, [w], [dot]), [200, 100], dotReach(0.25), "dot", "w"],
    ["between two wires, the first drawn of the two", scene(1, [w, v]), [200, 110], dotReach(1), undefined, "w"],
    ["between the same two drawn the other way round", scene(1, [v, w]), [200, 110], dotReach(1), undefined, "v"],
    ["nearer the second wire", scene(1, [w, v]), [200, 116], dotReach(1), undefined, "v"],
    ["on the upper lane of a parallel wire", scene(1, [p]), [200, 94.5], 2, undefined, "p"],
    ["on its lower lane", scene(1, [p]), [200, 105.5], 2, undefined, "p"],
    ["between its lanes, beyond a small reach", scene(1, [p]), [200, 100], 2, undefined, undefined],
    ["inside the hover band at 25 % (2.875 pixels)", scene(0.25, [w]), [200, 110], band(0.25), undefined, "w"],
    ["beside the hover band at 25 %", scene(0.25, [w]), [200, 114], band(0.25), undefined, undefined],
    ["on the arrow head's end of a wire", scene(0.25, [w]), [400, 100], band(0.25), undefined, "w"],
    ["a wire whose ends coincide, at its point", scene(1, [wire("z", 50, 50, 50, 50)]), [50, 50], 1, undefined, "z"],
  ];
  for (const [name, drawn, [x, y], reach, excluded, expected] of cases) {
    it(name, () => {
      expect(drawnWireAt(drawn, at(drawn, x, y), reach, excluded)).toBe(expected);
    });
  }
});

describe("the wires a marquee crosses, on wires drawn as shapes", () => {
  // [case, scene, flow corners, wires found]
  const cases: [string, DrawnScene, [number, number, number, number], string[]][] = [
    ["across a wire", scene(0.25, [w, v]), [150, 60, 250, 110], ["w"]],
    ["across a wire, drawn from its other corner", scene(0.25, [w, v]), [250, 110, 150, 60], ["w"]],
    ["across both wires", scene(0.25, [w, v]), [150, 60, 250, 125], ["w", "v"]],
    ["stopping short of the wire", scene(0.25, [w, v]), [150, 60, 250, 92], []],
    ["its edge half a pixel short of the wire's straight stretch (the marquee grows by a pixel)", scene(0.25, [w]), [150, 60, 250, 98], ["w"]],
    ["touching a card", scene(0.25, [w], [card]), [150, 60, 250, 131], []],
    ["across both lanes of a parallel wire", scene(0.25, [p]), [150, 60, 250, 110], ["p"]],
  ];
  for (const [name, drawn, [x1, y1, x2, y2], expected] of cases) {
    it(name, () => {
      expect([...drawnWiresInMarquee(drawn, at(drawn, x1, y1), at(drawn, x2, y2))]).toEqual(expected);
    });
  }
});
