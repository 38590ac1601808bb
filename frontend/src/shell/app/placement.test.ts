import { describe, expect, it } from "vitest";
import { builtinDefinitions, createFrame, instantiateDefinition, nodeSize, type Graph, type GraphNode } from "../../document";
import { candidateSlots, findFreeSlot } from "./placement";

const definition = builtinDefinitions.find((item) => item.id === "filter")!;
const centre = { x: 100, y: 200 };

/** Adds nodes one after another the way the library panel does, on an empty view. */
function addInTurn(count: number): { x: number; y: number }[] {
  let graph: Graph = { nodes: [], edges: [] };
  const places = [];
  for (let index = 0; index < count; index += 1) {
    const node = instantiateDefinition(definition, { x: 0, y: 0 });
    const size = nodeSize(node);
    const at = findFreeSlot(graph, centre, size);
    places.push(at);
    graph = { ...graph, nodes: [...graph.nodes, { ...node, position: at }] };
  }
  return places;
}

describe("placing new nodes", () => {
  it("goes to the centre, then right, left and below, with gaps of 32 and 30", () => {
    const size = nodeSize(instantiateDefinition(definition, { x: 0, y: 0 }));
    expect(addInTurn(4)).toEqual([
      centre,
      { x: centre.x + size.width + 32, y: centre.y },
      { x: centre.x - size.width - 32, y: centre.y },
      { x: centre.x, y: centre.y + size.height + 30 },
    ]);
  });

  it("tries fifteen slots and falls back to the centre moved by 28", () => {
    const size = { width: 10, height: 10 };
    expect(candidateSlots(centre, size)).toHaveLength(15);
    const blocker = { ...instantiateDefinition(definition, { x: 0, y: 0 }), position: { x: -1000, y: -1000 } };
    const huge: GraphNode = { ...blocker, data: { ...blocker.data, kind: "comment", commentSize: { width: 5000, height: 5000 } } };
    expect(findFreeSlot({ nodes: [huge], edges: [] }, centre, size)).toEqual({ x: 128, y: 228 });
  });

  it("is not blocked by groups or by nodes hidden in a collapsed group", () => {
    const frame = createFrame({ x: 0, y: 0 }, "group-a");
    const collapsed = { ...frame, data: { ...frame.data, collapsed: true } };
    const hidden = { ...instantiateDefinition(definition, { x: 100, y: 200 }), parentId: "group-a" };
    const size = nodeSize(hidden);
    const open = { ...frame, position: centre, width: 600, height: 600 };
    expect(findFreeSlot({ nodes: [open], edges: [] }, centre, size)).toEqual(centre);
    expect(findFreeSlot({ nodes: [{ ...collapsed, position: { x: 0, y: 0 } }, { ...hidden, position: centre }], edges: [] }, centre, size)).toEqual(centre);
    expect(findFreeSlot({ nodes: [{ ...open, position: { x: 0, y: 0 } }, { ...hidden, position: centre }], edges: [] }, centre, size)).not.toEqual(centre);
  });
});
