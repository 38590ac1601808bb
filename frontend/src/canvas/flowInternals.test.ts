import type { ReactFlowState } from "@xyflow/react";
import { adoptUserNodes, updateConnectionLookup, type EdgeBase, type NodeBase } from "@xyflow/system";
import { describe, expect, it, vi } from "vitest";
import {
  deferWireLookup,
  keptFlowNodes,
  lookupRevision,
  moveInLookup,
  restoreLookup,
  skipKnownFirstMeasures,
  subscribeLookup,
  wireLookupAfter,
  type FlowStore,
} from "./flowInternals";

type Lookup = ReactFlowState["nodeLookup"];
type Parents = ReactFlowState["parentLookup"];

const node = (id: string, x: number, y: number, parentId?: string): NodeBase => ({
  id,
  position: { x, y },
  data: {},
  ...(parentId ? { parentId } : {}),
  measured: { width: 100, height: 50 },
});

// A frame "f" at 1000, 1000 holding "m" and a frame "g" that holds "d"; "a" and "b" stand alone.
const list = [node("a", 0, 0), node("b", 300, 0), node("f", 1000, 1000), node("m", 10, 20, "f"), node("g", 50, 60, "f"), node("d", 5, 5, "g")];

/** React Flow's store as far as these functions use it, with the lookup React Flow builds from the list. */
function flowOf(nodes: NodeBase[]) {
  const nodeLookup = new Map() as Lookup;
  const parentLookup = new Map() as Parents;
  adoptUserNodes(nodes as never, nodeLookup as never, parentLookup as never, { checkEquality: true });
  let state = { nodes, nodeLookup, parentLookup } as unknown as ReactFlowState;
  let told = 0;
  const store: FlowStore = {
    getState: () => state,
    setState: (partial) => {
      told += 1;
      state = { ...state, ...partial };
    },
    subscribe: () => () => {},
  };
  const adopt = (next: NodeBase[]) => {
    adoptUserNodes(next as never, nodeLookup as never, parentLookup as never, { checkEquality: true });
    state = { ...state, nodes: next as never };
  };
  return { store, nodeLookup, parentLookup, adopt, told: () => told };
}

const absolute = (lookup: Lookup, id: string) => lookup.get(id)!.internals.positionAbsolute;

describe("nodes moved in React Flow's lookup without a new node list", () => {
  it("moves the given nodes and every member of a moved frame, touches nothing else, and tells the store once", () => {
    const flow = flowOf(list);
    const before = new Map(flow.nodeLookup);
    const members = [...flow.parentLookup].map(([id, inside]) => [id, [...inside]]);
    const kept = keptFlowNodes();
    const revision = lookupRevision(flow.store);
    moveInLookup(
      flow.store,
      new Map([
        ["a", { x: 40, y: 30 }],
        ["f", { x: 1100, y: 900 }],
      ]),
      kept,
    );
    expect(flow.told()).toBe(1);
    expect(lookupRevision(flow.store).moves).not.toBe(revision.moves);
    expect([...lookupRevision(flow.store).moved].sort()).toEqual(["a", "d", "f", "g", "m"]);
    const a = flow.nodeLookup.get("a")!;
    expect([a.position, a.internals.positionAbsolute, a.internals.userNode.position]).toEqual([
      { x: 40, y: 30 },
      { x: 40, y: 30 },
      { x: 40, y: 30 },
    ]);
    expect(absolute(flow.nodeLookup, "f")).toEqual({ x: 1100, y: 900 });
    // Members keep their place in the frame, at any depth.
    expect(absolute(flow.nodeLookup, "m")).toEqual({ x: 1110, y: 920 });
    expect(absolute(flow.nodeLookup, "g")).toEqual({ x: 1150, y: 960 });
    expect(absolute(flow.nodeLookup, "d")).toEqual({ x: 1155, y: 965 });
    for (const id of ["a", "f", "m", "g", "d"]) expect(flow.nodeLookup.get(id), id).not.toBe(before.get(id));
    expect(flow.nodeLookup.get("b")).toBe(before.get("b"));
    // Which nodes are inside which is left as it was.
    expect([...flow.parentLookup].map(([id, inside]) => [id, [...inside]])).toEqual(members);
    // The user nodes of the list are left as they were.
    expect(list[0].position).toEqual({ x: 0, y: 0 });
    expect(before.get("a")!.internals.positionAbsolute).toEqual({ x: 0, y: 0 });

    // A second step moves from where the first left them.
    moveInLookup(flow.store, new Map([["f", { x: 1000, y: 1000 }]]), kept);
    expect(absolute(flow.nodeLookup, "d")).toEqual({ x: 1055, y: 1065 });
  });

  it("puts back exactly the nodes the list gave", () => {
    const flow = flowOf(list);
    const before = new Map(flow.nodeLookup);
    const kept = keptFlowNodes();
    moveInLookup(flow.store, new Map([["f", { x: 0, y: 0 }]]), kept);
    moveInLookup(flow.store, new Map([["a", { x: 5, y: 5 }]]), kept);
    restoreLookup(flow.store, kept);
    expect(flow.told()).toBe(3);
    expect([...flow.nodeLookup]).toEqual([...before]);
    for (const [id, item] of flow.nodeLookup) expect(item, id).toBe(before.get(id));
  });

  it("gives nodes new view data with the moves, keeping both, and puts them back as the list gave them", () => {
    const flow = flowOf(list);
    const before = new Map(flow.nodeLookup);
    const kept = keptFlowNodes();
    const touched = moveInLookup(flow.store, new Map([["m", { x: 30, y: 40 }]]), kept, false, new Map([["f", { shown: 1 }], ["m", { shown: 2 }]]));
    expect(flow.told()).toBe(1);
    expect([...touched].sort()).toEqual(["f", "m"]);
    const frame = flow.nodeLookup.get("f")!;
    expect([frame.data, frame.internals.userNode.data, frame.position, absolute(flow.nodeLookup, "f")]).toEqual([{ shown: 1 }, { shown: 1 }, { x: 1000, y: 1000 }, { x: 1000, y: 1000 }]);
    const member = flow.nodeLookup.get("m")!;
    expect([member.data, member.internals.userNode.data, member.internals.userNode.position, absolute(flow.nodeLookup, "m")]).toEqual([
      { shown: 2 },
      { shown: 2 },
      { x: 30, y: 40 },
      { x: 1030, y: 1040 },
    ]);
    restoreLookup(flow.store, kept);
    for (const [id, item] of flow.nodeLookup) expect(item, id).toBe(before.get(id));
  });

  it("never stays moved once React Flow takes a node list, even the same one", () => {
    for (const next of [list, list.map((item) => (item.id === "b" ? { ...item, position: { x: 1, y: 1 } } : item))]) {
      const flow = flowOf(list);
      moveInLookup(
        flow.store,
        new Map([
          ["a", { x: 40, y: 30 }],
          ["f", { x: 0, y: 0 }],
        ]),
        keptFlowNodes(),
      );
      flow.adopt(next);
      if (next !== list) expect(lookupRevision(flow.store)).toMatchObject({ list: next, moved: new Set() });
      expect(absolute(flow.nodeLookup, "a")).toEqual({ x: 0, y: 0 });
      expect(flow.nodeLookup.get("a")!.internals.userNode).toBe(next[0]);
      expect(absolute(flow.nodeLookup, "f")).toEqual({ x: 1000, y: 1000 });
      expect(absolute(flow.nodeLookup, "d")).toEqual({ x: 1055, y: 1065 });
    }
  });

  it("moves quietly: tells the lookup's subscribers and not the store, until the nodes are put back", () => {
    const flow = flowOf(list);
    const kept = keptFlowNodes();
    const heard: string[][] = [];
    const stop = subscribeLookup(flow.store, () => heard.push([...lookupRevision(flow.store).moved].sort()));
    // Another store over the same lookup (each component has a store object of its own) hears the moves too.
    const other: FlowStore = { ...flow.store };
    let otherHeard = 0;
    subscribeLookup(other, () => (otherHeard += 1));
    const moved = moveInLookup(flow.store, new Map([["g", { x: 0, y: 0 }]]), kept, true);
    expect([...moved].sort()).toEqual(["d", "g"]);
    moveInLookup(flow.store, new Map([["a", { x: 1, y: 2 }]]), kept, true);
    expect(flow.told()).toBe(0);
    expect(heard).toEqual([
      ["d", "g"],
      ["a", "d", "g"],
    ]);
    expect(otherHeard).toBe(2);
    expect(absolute(flow.nodeLookup, "d")).toEqual({ x: 1005, y: 1005 });
    stop();
    moveInLookup(flow.store, new Map([["a", { x: 3, y: 2 }]]), kept, true);
    expect(heard).toHaveLength(2);
    expect(otherHeard).toBe(3);
    restoreLookup(flow.store, kept);
    expect(flow.told()).toBe(1);
    expect(otherHeard).toBe(3);
    expect(absolute(flow.nodeLookup, "d")).toEqual({ x: 1055, y: 1065 });
  });

  it("puts nothing back over a node list React Flow took since, and keeps the list's nodes from then on", () => {
    const flow = flowOf(list);
    const kept = keptFlowNodes();
    moveInLookup(flow.store, new Map([["a", { x: 40, y: 30 }]]), kept);
    const next = list.map((item) => (item.id === "b" ? { ...item, position: { x: 1, y: 1 } } : item));
    flow.adopt(next);
    const taken = new Map(flow.nodeLookup);
    restoreLookup(flow.store, kept);
    for (const [id, item] of flow.nodeLookup) expect(item, id).toBe(taken.get(id));
    moveInLookup(flow.store, new Map([["a", { x: 7, y: 7 }]]), kept);
    restoreLookup(flow.store, kept);
    expect(flow.nodeLookup.get("a")).toBe(taken.get("a"));
  });
});

describe("React Flow's first measure of each node element", () => {
  const sockets = [{ id: "in", type: "target" as const, position: "left" as never, x: -7, y: 40, width: 14, height: 14 }];
  /** A store whose nodes came with their size and, but for "bare", their sockets; the measures it was asked for, by node id. */
  function measuring(fitQueued = false) {
    const flow = flowOf([
      { ...node("a", 0, 0), handles: sockets },
      { ...node("b", 300, 0), handles: sockets },
      { ...node("hidden", 600, 0), handles: sockets, hidden: true },
      node("bare", 900, 0),
    ]);
    const asked: string[][] = [];
    flow.store.setState({
      fitViewQueued: fitQueued,
      updateNodeInternals: (updates: Map<string, { id: string }>) => asked.push([...updates.keys()]),
    } as never);
    skipKnownFirstMeasures(flow.store);
    // The elements, laid out at 100 × 50 unless given another size.
    const elements = new Map<string, HTMLDivElement>();
    const element = (id: string, width = 100) => {
      if (!elements.has(id)) elements.set(id, { offsetWidth: width, offsetHeight: 50 } as HTMLDivElement);
      return elements.get(id)!;
    };
    const report = (ids: string[], widths: Record<string, number> = {}) =>
      flow.store.getState().updateNodeInternals(new Map(ids.map((id) => [id, { id, nodeElement: element(id, widths[id]), force: true }])));
    return { asked, report };
  }

  it.each([
    ["a node with its size and sockets, laid out at that size, is not measured", ["a"], {}, []],
    ["only the nodes that need it are measured", ["a", "b", "hidden", "bare"], {}, [["hidden", "bare"]]],
    ["a node laid out at another size is measured", ["a", "b"], { b: 120 }, [["b"]]],
  ])("on an element's first report: %s", (_, ids, widths, expected) => {
    const { asked, report } = measuring();
    report(ids, widths);
    expect(asked).toEqual(expected);
  });

  it("measures an element's later reports, and every report while a fit waits for the measures", () => {
    const later = measuring();
    later.report(["a"]);
    later.report(["a", "b"]);
    expect(later.asked).toEqual([["a"]]);
    const fitting = measuring(true);
    fitting.report(["a", "b"]);
    expect(fitting.asked).toEqual([["a", "b"]]);
  });
});

describe("the store's lookup of the wires at each node and socket", () => {
  const wire = (id: string, source: string, sourceHandle: string, target: string, targetHandle: string): EdgeBase => ({ id, source, sourceHandle, target, targetHandle });
  const wires = [wire("w1", "a", "out", "b", "in"), wire("w2", "a", "out", "f", "in"), wire("w3", "b", "x", "m", "y")];
  /** React Flow's own lookup of these wires. */
  const builtBy = (edges: EdgeBase[]) => {
    const lookup = new Map();
    updateConnectionLookup(lookup, new Map(), edges);
    return lookup;
  };
  const plain = (lookup: ReadonlyMap<string, ReadonlyMap<string, unknown>>) => new Map([...lookup].map(([key, inner]) => [key, new Map(inner)]));

  it("has every wire by id at once and the wires at each node as React Flow works them out when first read, for each new set of wires", () => {
    const flow = flowOf(list);
    flow.store.setState({ edgeLookup: new Map() } as never);
    deferWireLookup(flow.store);
    flow.store.getState().setEdges(wires);
    const state = flow.store.getState();
    expect(state.edges).toBe(wires);
    expect([...state.edgeLookup.keys()]).toEqual(["w1", "w2", "w3"]);
    expect(plain(state.connectionLookup)).toEqual(builtBy(wires));
    expect(state.connectionLookup.get("a-source-out")?.size).toBe(2);

    const fewer = wires.slice(1);
    flow.store.getState().setEdges(fewer);
    expect([...flow.store.getState().edgeLookup.keys()]).toEqual(["w2", "w3"]);
    expect(plain(flow.store.getState().connectionLookup)).toEqual(builtBy(fewer));
  });

  it("works the lookup out a while after the wires came when nothing reads it", () => {
    vi.useFakeTimers();
    const flow = flowOf(list);
    flow.store.setState({ edgeLookup: new Map() } as never);
    deferWireLookup(flow.store);
    flow.store.getState().setEdges(wires);
    const lookup = flow.store.getState().connectionLookup;
    // Map's own size, which the lookup does not wait for.
    const filled = () => Reflect.get(Map.prototype, "size", lookup) as number;
    expect(filled()).toBe(0);
    vi.advanceTimersByTime(wireLookupAfter);
    expect(filled()).toBe(builtBy(wires).size);
    vi.useRealTimers();
  });
});
