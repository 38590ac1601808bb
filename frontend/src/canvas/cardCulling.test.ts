import { describe, expect, it, vi } from "vitest";
import { createCardCulling, farMark, farNodeIds, grow, keptMargin, marksServe, viewRect } from "./cardCulling";
import { pointerCards, shapeNodes } from "./farShapes";
import type { FlowStore } from "./flowInternals";
import type { SnapLookupNode } from "./snapRecord";

const node = (id: string, x: number, y: number, type = "task", measured = { width: 224, height: 116 }): SnapLookupNode => ({
  id,
  type,
  data: { kind: "io", inputs: [], outputs: [] },
  measured,
  internals: { positionAbsolute: { x, y } },
});

describe("card culling", () => {
  it("works out the view in flow units from the pane's transform", () => {
    expect(viewRect([40, 80, 0.5], 1440, 900)).toEqual({ x: -80, y: -160, width: 2880, height: 1800 });
    expect(grow({ x: 0, y: 0, width: 100, height: 50 }, 0.1)).toEqual({ x: -10, y: -5, width: 120, height: 60 });
  });

  it("marks only task nodes lying wholly outside the kept region", () => {
    const kept = { x: 0, y: 0, width: 1000, height: 1000 };
    const lookup = new Map(
      [
        node("inside", 100, 100),
        node("straddling", 900, -50),
        node("touching", 1000, 0),
        node("left", -300, 0),
        node("below", 0, 1200),
        node("far frame", 5000, 5000, "frame"),
        // Not measured yet: the size the layout rules give an io node.
        node("unmeasured", -200, 0, "task", undefined as never),
      ].map((item) => [item.id, item]),
    );
    expect([...farNodeIds(lookup, kept)].sort()).toEqual(["below", "left", "touching"]);
  });

  it("takes far io cards and Dots out of the layout, only hides other far cards, and marks none before React Flow has measured it", () => {
    const far = new Set(["io", "dot", "table", "comment", "image", "unmeasured", "no sockets"]);
    const measured = (id: string, kind: string, handleBounds: unknown = { source: [], target: [] }) => ({
      ...node(id, 0, 0),
      data: { kind },
      internals: { positionAbsolute: { x: 0, y: 0 }, handleBounds },
    });
    const marks = Object.fromEntries(
      [
        measured("io", "io"),
        measured("dot", "dot"),
        measured("table", "table"),
        measured("comment", "comment"),
        measured("image", "image"),
        { ...measured("unmeasured", "io"), measured: undefined },
        measured("no sockets", "io", null),
        measured("near", "io"),
      ].map((item) => [item.id, farMark(item, far)]),
    );
    expect(marks).toEqual({ io: "gone", dot: "gone", table: "", comment: "", image: "", unmeasured: null, "no sockets": null, near: null });
  });

  it("renews the marks only when the view leaves the spared region or zooms in well past it", () => {
    const view = { x: 0, y: 0, width: 1000, height: 600 };
    const kept = grow(view, keptMargin);
    const shifted = (dx: number, dy: number) => ({ ...view, x: view.x + dx, y: view.y + dy });
    expect(marksServe(kept, 1, view, 1)).toBe(true);
    expect(marksServe(kept, 1, shifted(40, 20), 1)).toBe(true);
    expect(marksServe(kept, 1, shifted(60, 0), 1)).toBe(false);
    expect(marksServe(kept, 1, shifted(0, -40), 1)).toBe(false);
    // Zooming out shows more than the region: renew. Zooming in a little: keep; a lot: renew.
    expect(marksServe(kept, 1, grow(view, 0.2), 1 / 1.4)).toBe(false);
    expect(marksServe(kept, 1, grow(view, -0.1), 1.25)).toBe(true);
    expect(marksServe(kept, 1, grow(view, -0.25), 2)).toBe(false);
  });
});

/** A canvas just large enough for its cards to become shapes zoomed out. */
const large = shapeNodes.enter;

/** `count` cards in rows of 20, 300 units apart, by id. */
const gridLookup = (count: number): Map<string, SnapLookupNode> =>
  new Map(Array.from({ length: count }, (_, index) => node(`n${index}`, (index % 20) * 300, Math.floor(index / 20) * 300)).map((item) => [item.id, item]));

/** The ids of the cards the culling tells to render again from now on. */
function builtCards(culling: ReturnType<typeof createCardCulling>, lookup: ReadonlyMap<string, SnapLookupNode>): Set<string> {
  const built = new Set<string>();
  for (const id of lookup.keys()) culling.subscribe(id, () => built.add(id));
  return built;
}

function fakeStore(lookup: Map<string, SnapLookupNode>, width: number, height: number) {
  let state = { transform: [0, 0, 1], width, height, nodeLookup: lookup, domNode: null };
  const listeners = new Set<() => void>();
  const store = {
    getState: () => state,
    setState: () => {},
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  } as unknown as FlowStore;
  const view = (change: Partial<typeof state>) => {
    state = { ...state, ...change };
    for (const listener of [...listeners]) listener();
  };
  return { store, view };
}

describe("the sketches of a canvas", () => {
  it("start as sketches, are built in full when the view first comes near, stay built, and are all built once it stops", () => {
    vi.stubGlobal("document", { activeElement: null });
    const ids = ["a", "b", "c"];
    const lookup = new Map([node("a", 0, 0), node("b", 3000, 0), node("c", 6000, 0)].map((item) => [item.id, item]));
    const { store, view } = fakeStore(lookup, 0, 0);
    const culling = createCardCulling();
    const told: string[] = [];
    const listen = (id: string) => culling.subscribe(id, () => told.push(id));
    ids.forEach(listen);
    const sketches = () => [...lookup.keys()].filter((id) => culling.isSketch(id));

    const stop = culling.follow(store);
    // The pane has no size yet: every card stays a sketch.
    expect(sketches()).toEqual(ids);
    view({ width: 1000, height: 800 });
    expect(told).toEqual(["a"]);
    expect(sketches()).toEqual(["b", "c"]);
    // A small pan stays within the kept region: nothing is worked out again.
    told.length = 0;
    view({ transform: [-30, 0, 1] });
    expect(told).toEqual([]);
    // The view reaches b and leaves a, which stays built.
    view({ transform: [-2900, 0, 1] });
    expect(told).toEqual(["b"]);
    expect(sketches()).toEqual(["c"]);
    // A card added near the view is built at once and stays so when the view leaves it.
    lookup.set("d", node("d", 3300, 0));
    listen("d");
    expect(culling.isSketch("d")).toBe(false);
    view({ transform: [0, 0, 1] });
    expect(sketches()).toEqual(["c"]);

    told.length = 0;
    stop();
    expect(sketches()).toEqual([]);
    expect(told).toEqual(["c"]);
    vi.unstubAllGlobals();
  });
});

describe("a surface whose view is known before its nodes", () => {
  it.each([
    // zoom, cards built in full once the nodes come, the mode
    ["at zoom 1: the cards in the view, the rest sketches", 1, 20, "cards"],
    ["zoomed out to shape zoom: shapes, with only the cards nearest the middle built", 0.15, pointerCards, "shapes"],
  ])("works the cards out when its first nodes come, %s", (_, zoom, most, mode) => {
    vi.stubGlobal("document", { activeElement: null });
    vi.stubGlobal("requestAnimationFrame", () => 1);
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const lookup = gridLookup(large);
    const { store, view } = fakeStore(new Map(), 1000, 800);
    view({ transform: [50, 0, zoom] });
    const culling = createCardCulling();
    const built = builtCards(culling, lookup);
    const stop = culling.follow(store);
    expect(built.size).toBe(0);
    // The nodes come in one store change, the view as it was.
    view({ nodeLookup: lookup });
    expect(culling.cardMode()).toBe(mode);
    expect(built.size).toBeGreaterThan(0);
    expect(built.size).toBeLessThanOrEqual(most);
    expect([...lookup.keys()].filter((id) => culling.isSketch(id))).toHaveLength(large - built.size);
    stop();
    vi.unstubAllGlobals();
  });
});

/**
 * A culling following a view of 1000 x 800 over a row of cards 3000 units
 * apart ("a", "b", ...), the first in view; `told` lists the cards it built.
 */
function followedRow(count: number) {
  vi.stubGlobal("document", { activeElement: null });
  vi.stubGlobal("requestAnimationFrame", () => 1);
  vi.stubGlobal("cancelAnimationFrame", () => {});
  const ids = "abcdefgh".slice(0, count).split("");
  const lookup = new Map(ids.map((id, index) => [id, node(id, index * 3000, 0)]));
  const { store, view } = fakeStore(lookup, 1000, 800);
  const culling = createCardCulling();
  const told: string[] = [];
  for (const id of lookup.keys()) culling.subscribe(id, () => told.push(id));
  const stop = culling.follow(store);
  const sketches = () => [...lookup.keys()].filter((id) => culling.isSketch(id));
  return { culling, view, told, stop, sketches };
}

describe("a pause of the culling", () => {
  it("builds every card while paused, ignores view moves meanwhile, and follows the view again afterwards", () => {
    const { culling, view, told, stop, sketches } = followedRow(3);
    expect(sketches()).toEqual(["b", "c"]);

    const resume = culling.pause();
    expect(sketches()).toEqual([]);
    expect(told.sort()).toEqual(["a", "b", "c"]);
    // A second pause nests: the first resume keeps every card built.
    const resumeInner = culling.pause();
    view({ transform: [-6000, 0, 1] });
    culling.refresh();
    resumeInner();
    resumeInner();
    expect(sketches()).toEqual([]);

    resume();
    // Cards once built stay built.
    expect(sketches()).toEqual([]);
    stop();
    vi.unstubAllGlobals();
  });
});

describe("a hold of the culling", () => {
  it("builds the sketched cards a batch at a time, ignores view moves meanwhile, and follows the view again once released", () => {
    const { culling, view, told, stop, sketches } = followedRow(4);
    expect(sketches()).toEqual(["b", "c", "d"]);
    told.length = 0;

    const hold = culling.hold();
    expect(culling.cardMode()).toBe("whole");
    // Nothing is built until asked for; the view moving meanwhile builds nothing either.
    view({ transform: [-9000, 0, 1] });
    culling.refresh();
    expect(sketches()).toEqual(["b", "c", "d"]);
    expect(hold.build(2)).toBe(1);
    expect(told).toEqual(["b", "c"]);
    expect(hold.build(2)).toBe(0);
    expect(sketches()).toEqual([]);

    hold.release();
    hold.release();
    expect(culling.cardMode()).toBe("cards");
    expect(sketches()).toEqual([]);
    stop();
    vi.unstubAllGlobals();
  });
});

describe("the culling while the cards are shapes", () => {
  it("builds only the cards nearest the middle of the view however much of the graph it shows, and the view's cards once it zooms in again", () => {
    vi.stubGlobal("document", { activeElement: null });
    vi.stubGlobal("requestAnimationFrame", () => 1);
    vi.stubGlobal("cancelAnimationFrame", () => {});
    // A grid of cards 20 a row, 300 units apart: 6,000 units across.
    const lookup = gridLookup(large);
    const { store, view } = fakeStore(lookup, 1000, 800);
    const culling = createCardCulling();
    const built = builtCards(culling, lookup);
    const stop = culling.follow(store);
    const atOne = built.size;
    expect(atOne).toBeGreaterThan(0);

    // Zoomed out to 0.15 the grid fills the view: only the cards nearest its middle are built besides.
    built.clear();
    view({ transform: [50, 0, 0.15] });
    expect(built.size).toBeLessThanOrEqual(pointerCards);
    const middle = { x: (500 - 50) / 0.15, y: 400 / 0.15 };
    for (const id of built) {
      const at = lookup.get(id)!.internals.positionAbsolute;
      expect(Math.hypot(at.x + 112 - middle.x, at.y + 58 - middle.y)).toBeLessThan(1200);
    }
    // Panning while zoomed out builds nothing.
    built.clear();
    view({ transform: [-400, -200, 0.15] });
    expect(built.size).toBe(0);

    // Zoomed in to 0.4 the cards in the view are built again.
    view({ transform: [0, 0, 0.4] });
    expect(built.size).toBeGreaterThan(0);
    expect([...lookup.keys()].filter((id) => culling.isSketch(id)).length).toBeGreaterThan(200);
    stop();
    vi.unstubAllGlobals();
  });
});

describe("a fit heading for shape zoom", () => {
  /** The grid of cards above, followed at zoom 1, with the frames run by hand. */
  function headingGrid() {
    vi.stubGlobal("document", { activeElement: null });
    let queued: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => queued.push(callback));
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const runFrame = () => {
      const now = queued;
      queued = [];
      for (const callback of now) callback(0);
    };
    const lookup = gridLookup(large);
    const { store, view } = fakeStore(lookup, 1000, 800);
    const culling = createCardCulling();
    const built = builtCards(culling, lookup);
    const modes: string[] = [];
    culling.subscribeMode(() => modes.push(culling.cardMode()));
    const stop = culling.follow(store);
    built.clear();
    const at = (id: string) => lookup.get(id)!.internals.positionAbsolute;
    return { culling, view, built, modes, runFrame, stop, at };
  }

  it("makes the cards shapes at once and keeps them so on the way and at rest, building no card the view passes over", () => {
    const { culling, view, built, modes, runFrame, stop } = headingGrid();
    culling.headFor(0.15);
    expect(culling.cardMode()).toBe("shapes");
    expect(modes).toEqual(["shapes"]);
    // Zooms on the way, a frame each, then two still frames: the cards stay
    // shapes, and none is built (the pointer still rests on the fit button;
    // the cards near it are built once it moves over the flow).
    for (const zoom of [0.8, 0.6, 0.4, 0.2, 0.15]) {
      view({ transform: [50, 0, zoom] });
      runFrame();
    }
    runFrame();
    runFrame();
    expect(culling.cardMode()).toBe("shapes");
    expect(built.size).toBe(0);
    expect(modes).toEqual(["shapes"]);
    // Panned at shape zoom it follows the view as before: nothing is built.
    view({ transform: [-400, -200, 0.15] });
    runFrame();
    expect(built.size).toBe(0);
    // Zoomed in past shape zoom the cards in the view are built again.
    view({ transform: [0, 0, 0.4] });
    expect(culling.cardMode()).toBe("cards");
    expect(built.size).toBeGreaterThan(0);
    stop();
    vi.unstubAllGlobals();
  });

  it("draws cards again when the view rests short of shape zoom", () => {
    const { culling, view, modes, runFrame, stop } = headingGrid();
    culling.headFor(0.15);
    view({ transform: [0, 0, 0.7] });
    // A frame's move may come after the check in the same frame: one still frame is not yet a rest.
    runFrame();
    expect(culling.cardMode()).toBe("shapes");
    runFrame();
    expect(culling.cardMode()).toBe("cards");
    expect(modes).toEqual(["shapes", "cards"]);
    stop();
    vi.unstubAllGlobals();
  });

  it.each([
    ["a zoom above shape zoom", large, 0.5],
    ["a canvas too small for shapes", large - 1, 0.15],
  ])("keeps the cards for %s", (_, count, zoom) => {
    vi.stubGlobal("document", { activeElement: null });
    vi.stubGlobal("requestAnimationFrame", () => 1);
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const { store } = fakeStore(gridLookup(count), 1000, 800);
    const culling = createCardCulling();
    const stop = culling.follow(store);
    culling.headFor(zoom);
    expect(culling.cardMode()).toBe("cards");
    stop();
    vi.unstubAllGlobals();
  });
});

describe("a canvas whose nodes come and go while its cards are shapes", () => {
  it("keeps its drawing when one node comes or goes, and turns it over only at counts well apart", () => {
    vi.stubGlobal("document", { activeElement: null });
    let queued: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => queued.push(callback));
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const { store, view } = fakeStore(gridLookup(shapeNodes.enter), 1000, 800);
    view({ transform: [50, 0, 0.15] });
    const culling = createCardCulling();
    const stop = culling.follow(store);
    /** The canvas holds `count` nodes now; the culling works its cards out on the next frame, as after any change of the nodes. */
    const holding = (count: number) => {
      view({ nodeLookup: gridLookup(count) });
      culling.refresh();
      const now = queued;
      queued = [];
      for (const callback of now) callback(0);
      return culling.cardMode();
    };
    expect(culling.cardMode()).toBe("shapes");
    // [nodes, how the cards are drawn then]
    for (const [count, mode] of [
      [shapeNodes.enter - 1, "shapes"],
      [shapeNodes.enter, "shapes"],
      [shapeNodes.leave, "shapes"],
      [shapeNodes.leave - 1, "cards"],
      [shapeNodes.leave, "cards"],
      [shapeNodes.enter - 1, "cards"],
      [shapeNodes.enter, "shapes"],
    ] as const) {
      expect(holding(count), `${count} nodes`).toBe(mode);
    }
    stop();
    vi.unstubAllGlobals();
  });
});
