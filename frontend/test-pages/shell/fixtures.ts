// Small documents for the shell's test pages.
import type { CanvasLocation, Graph, GraphNode, Wire } from "../../src/document";

const port = (id: string, name: string) => ({ id, name, type: "int" as const });

export function task(id: string, title: string, x: number, y: number, selected = false): GraphNode {
  return {
    id,
    type: "task",
    position: { x, y },
    selected,
    data: {
      format: "vellicor-node",
      version: 1,
      title,
      kind: "io",
      glyph: "box",
      color: "#6edec4",
      opacity: 1,
      collapsed: false,
      inputs: [port("in", "in")],
      outputs: [port("out", "out")],
    },
  } as unknown as GraphNode;
}

export function frame(id: string, title: string, x: number, y: number, selected = false): GraphNode {
  return {
    id,
    type: "frame",
    position: { x, y },
    selected,
    width: 272,
    height: 146,
    data: { title, color: "#7fb5ff", opacity: 1, collapsed: false, manualSize: false },
  } as unknown as GraphNode;
}

export function wire(id: string, source: string, target: string, selected = false): Wire {
  return { id, source, target, sourceHandle: "out", targetHandle: "in", arrow: "forward", selected };
}

/** Three task nodes, a group and two wires; "a" and "b" selected. */
export function sampleGraph(): Graph {
  return {
    nodes: [frame("g", "Intake", 600, 40), task("a", "Read orders", 40, 40, true), task("b", "Filter rows", 320, 120, true), task("c", "Summary", 40, 300)],
    edges: [wire("w1", "a", "b"), wire("w2", "b", "c")],
  };
}

export interface TabFixture {
  location: CanvasLocation;
  title: string;
}

export const mainTab: TabFixture = { location: { path: [] }, title: "Main canvas" };

export function canvasTab(id: string, title: string): TabFixture {
  return { location: { canvasId: id, path: [] }, title };
}

export function nestedTab(canvasId: string | undefined, path: string[], title: string): TabFixture {
  return { location: { canvasId, path }, title };
}
