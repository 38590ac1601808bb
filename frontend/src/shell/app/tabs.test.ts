import { describe, expect, it } from "vitest";
import {
  addCanvas,
  builtinDefinitions,
  createSampleProject,
  instantiateDefinition,
  locationKey,
  mainLocation,
  packSelectedNodes,
  setSelection,
  type CanvasLocation,
  type Project,
} from "../../document";
import { nestedLocation, nextAfterClose, nextAfterDelete, projectTabs, tabView, withNestedTab, type CanvasTab } from "./tabs";

/** A project with two independent canvases and one packed node on the main canvas. */
function project(): { project: Project; packed: string } {
  let value = addCanvas(addCanvas(createSampleProject(), "canvas-b"), "canvas-c");
  value = packSelectedNodes(setSelection(value, ["source", "parameters"], []), "node-packed");
  return { project: value, packed: "node-packed" };
}

const tab = (key: string): CanvasTab => {
  const [canvasId, ...path] = key.split("/");
  return { location: canvasId ? { canvasId, path } : { path }, title: key };
};
const keys = (tabs: readonly CanvasTab[]) => tabs.map((item) => locationKey(item.location));
const key = (location: CanvasLocation | null) => (location ? locationKey(location) : null);

describe("the tabs of a project", () => {
  it("lists the main canvas, the independent canvases and the nested canvases that still resolve", () => {
    const { project: value, packed } = project();
    const nested = [{ path: [packed] }, { path: ["gone"] }];
    const tabs = projectTabs(value, nested);
    expect(keys(tabs)).toEqual(["", "canvas-b", "canvas-c", "/" + packed]);
    expect(tabs[1].title).toBe("画布 2");
  });

  it("shows the chosen open tab, else the first open one, else none", () => {
    const { project: value } = project();
    const base = { project: value, hasProject: true, nestedTabs: [], closedTabs: new Set<string>(), chosenLocation: { canvasId: "canvas-c", path: [] } };
    expect(tabView(base).activeKey).toBe("canvas-c");
    const closed = tabView({ ...base, closedTabs: new Set(["canvas-c", ""]) });
    expect(closed.activeKey).toBe("canvas-b");
    expect(keys(closed.closed)).toEqual(["", "canvas-c"]);
    expect(tabView({ ...base, closedTabs: new Set(["", "canvas-b", "canvas-c"]) }).active).toBeNull();
    expect(tabView({ ...base, hasProject: false }).all).toEqual([]);
  });
});

describe("where the editor goes", () => {
  const open = ["", "canvas-b", "/p", "/p/q", "canvas-c"].map(tab);
  it.each([
    ["/p/q", "/p"],
    ["canvas-b", "/p"],
    ["canvas-c", "/p/q"],
  ])("after closing %s: %s", (closing, next) => {
    expect(key(nextAfterClose(open, tab(closing).location))).toBe(next);
  });

  it("closing a nested tab whose parent is closed goes to the tab after it", () => {
    const withoutParent = open.filter((item) => locationKey(item.location) !== "/p");
    expect(key(nextAfterClose(withoutParent, tab("/p/q").location))).toBe("canvas-c");
    expect(nextAfterClose([tab("canvas-b")], tab("canvas-b").location)).toBeNull();
  });

  it("after deleting a canvas: its parent outside it, else the first open tab outside it", () => {
    expect(key(nextAfterDelete(open, tab("/p/q").location))).toBe("/p");
    expect(key(nextAfterDelete(open, tab("/p").location))).toBe("");
    expect(key(nextAfterDelete(open, mainLocation))).toBe("canvas-b");
    expect(nextAfterDelete([tab(""), tab("/p")], mainLocation)).toBeNull();
  });
});

describe("nested canvases", () => {
  it("opens only packed nodes, moves the opened tab last and drops tabs whose node is gone", () => {
    const { project: value, packed } = project();
    expect(nestedLocation(value, mainLocation, "output")).toBeNull();
    const location = nestedLocation(value, mainLocation, packed)!;
    expect(locationKey(location)).toBe("/" + packed);
    const list = withNestedTab(value, [location, { path: ["gone"] }], location);
    expect(list.map(locationKey)).toEqual(["/" + packed]);
    const dot = instantiateDefinition(builtinDefinitions.find((definition) => definition.id === "dot")!, { x: 0, y: 0 });
    expect(nestedLocation({ ...value, nodes: [...value.nodes, dot] }, mainLocation, dot.id)).toBeNull();
  });
});
