import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../shell/i18n/language";
import { editingProject, independentLocation, nestedLocation } from "./fixtures/editing";
import { frame, packedGraph, port, project, task, wire } from "./fixtures/build";
import {
  canvasGraph,
  deleteLocation,
  graphAtLocation,
  isWithinLocation,
  locationKey,
  locationTitle,
  mainLocation,
  packedNodeAtLocation,
  renameLocation,
  updateAtLocation,
} from "./locations";
import { loadProject } from "./read";
import { revealNode, searchProject, searchScopes } from "./search";
import type { FrameNode, Graph, TaskNode } from "./types";
import { fitViewport, fragmentBounds, viewportForNode } from "./viewFit";

afterEach(() => setLanguage("zh-CN"));

describe("locations", () => {
  const value = editingProject();

  it("keys locations by canvas and path", () => {
    expect(locationKey(mainLocation)).toBe("");
    expect(locationKey({ canvasId: "side", path: [] })).toBe("side");
    expect(locationKey({ path: ["p", "q"] })).toBe("/p/q");
    expect(locationKey({ canvasId: "side", path: ["p"] })).toBe(locationKey({ canvasId: "side", path: ["p"] }));
    expect(isWithinLocation({ path: ["p", "q"] }, { path: ["p"] })).toBe(true);
    expect(isWithinLocation({ path: ["p"] }, { path: ["p"] })).toBe(true);
    expect(isWithinLocation({ path: ["p"] }, { canvasId: "side", path: [] })).toBe(false);
    expect(isWithinLocation({ path: ["q"] }, { path: ["p"] })).toBe(false);
  });

  it("resolves graphs and titles, and nothing for a path that ends at a plain node", () => {
    expect(canvasGraph(value)).toBe(value);
    expect(canvasGraph(value, "side")).toBe(value.canvases[0].graph);
    expect(canvasGraph(value, "gone")).toBeUndefined();
    expect(graphAtLocation(value, nestedLocation)!.title).toBe("Holder inside");
    expect(packedNodeAtLocation(value, nestedLocation)!.id).toBe("holder");
    expect(graphAtLocation(value, { path: ["holder", "b"] })).toBeUndefined();
    expect(locationTitle(value, { path: ["holder", "b"] })).toBeUndefined();
    expect(locationTitle(value, { path: ["holder", "q"] })).toBe("q");
    expect(locationTitle(value, nestedLocation)).toBe("Holder inside");
    expect(locationTitle(value, independentLocation)).toBe("Side");
    setLanguage("en");
    expect(locationTitle(value, mainLocation)).toBe("Main canvas");
  });

  it("renames the main, an independent and a nested canvas", () => {
    expect(renameLocation(value, mainLocation, "  Top ").title).toBe("Top");
    expect(renameLocation(value, independentLocation, "Other").canvases[0].title).toBe("Other");
    const nested = renameLocation(value, nestedLocation, "Inner");
    expect(graphAtLocation(nested, nestedLocation)!.title).toBe("Inner");
    expect(packedNodeAtLocation(nested, nestedLocation)!.data.title).toBe("holder");
  });

  it("deletes canvases: the main canvas is emptied, the rest of the project stays", () => {
    const main = deleteLocation({ ...value, title: "T" }, mainLocation);
    expect(main).toMatchObject({ nodes: [], edges: [], name: "Editing", canvases: value.canvases, templates: value.templates });
    expect("title" in main || "viewport" in main).toBe(false);
    expect(deleteLocation(value, independentLocation).canvases).toEqual([]);
    expect(deleteLocation(value, { canvasId: "gone", path: [] })).toBe(value);
    const nested = deleteLocation(value, nestedLocation);
    expect(nested.nodes.some((node) => node.id === "holder")).toBe(false);
    expect(deleteLocation(value, { path: ["gone"] })).toBe(value);
  });

  it("changes only the path to the edited canvas", () => {
    const edited = updateAtLocation(value, nestedLocation, (graph) => ({ viewport: { ...graph.viewport, x: 5, y: 5, zoom: 1 } }));
    expect(edited.canvases).toBe(value.canvases);
    expect(edited.templates).toBe(value.templates);
    expect(edited.edges).toBe(value.edges);
    const untouched = edited.nodes.filter((node, index) => node === value.nodes[index]).map((node) => node.id);
    expect(untouched).toEqual(value.nodes.map((node) => node.id).filter((id) => id !== "holder"));
    const inner = graphAtLocation(edited, nestedLocation)!;
    const before = graphAtLocation(value, nestedLocation)!;
    expect(inner.nodes).toBe(before.nodes);
    const onSide = updateAtLocation(value, independentLocation, () => ({ title: "x" }));
    expect(onSide.nodes).toBe(value.nodes);
    expect(onSide.canvases[0]).not.toBe(value.canvases[0]);
  });
});

describe("view helpers", () => {
  const graph: Graph = loadProject(
    project({
      nodes: [
        frame("outer", { position: { x: 1000, y: 1000 }, width: 272, height: 146, data: { title: "o", color: "#6edec4", collapsed: true } }),
        frame("inner", { parentId: "outer", position: { x: 24, y: 46 } }),
        task("hidden", {}, { parentId: "inner", position: { x: 24, y: 46 } }),
        task("small", { kind: "dot", inputs: [port("dot-in", "")], outputs: [port("dot-out", "")] }, { position: { x: 0, y: 0 } }),
      ],
    }),
  );

  it("frames the outermost collapsed frame for a selection hidden in it", () => {
    const selected: Graph = { ...graph, nodes: graph.nodes.map((node) => (node.id === "hidden" ? { ...node, selected: true } : node)) };
    const view = fitViewport(selected, { width: 1000, height: 1000 }, true)!;
    // 272 x 46 at (1000, 1000): zoom = min(1000 / 359.04, 1000 / 60.72, 1.04) = 1.04.
    expect(view.zoom).toBe(1.04);
    expect(view.x).toBeCloseTo(500 - 1136 * 1.04);
    expect(view.y).toBeCloseTo(500 - 1023 * 1.04);
    expect(fitViewport(selected, { width: 0, height: 100 })).toBeUndefined();
    expect(fitViewport(graph, { width: 100, height: 100 }, true)).toBeUndefined();
  });

  it("never zooms beyond 1.04 or below 0.12", () => {
    const one: Graph = { nodes: [graph.nodes[3]], edges: [] };
    expect(fitViewport(one, { width: 2000, height: 2000 })!.zoom).toBe(1.04);
    const huge: Graph = { nodes: [graph.nodes[3], { ...graph.nodes[3], id: "far", position: { x: 100000, y: 100000 } }], edges: [] };
    expect(fitViewport(huge, { width: 500, height: 500 })!.zoom).toBe(0.12);
  });

  it("centres one node at most at zoom 1", () => {
    expect(viewportForNode(graph, "small", { width: 1000, height: 1000 })).toEqual({ x: 488, y: 488, zoom: 1 });
    expect(viewportForNode(graph, "small", { width: 10, height: 1000 })!.zoom).toBe(0.12);
    expect(viewportForNode(graph, "missing", { width: 10, height: 10 })).toBeUndefined();
    expect(fragmentBounds(graph)).toEqual({ x: 0, y: 0, width: 1296, height: 1192 });
  });
});

describe("search", () => {
  const searched = () =>
    loadProject(
      project({
        title: undefined,
        nodes: [
          task("a", { title: "Read file.txt", inputs: [port("i1", "Rows"), port("i2", "rows again")], outputs: [port("o1", "Rows out")] }),
          task("b", { title: "Readfile", inputs: [port("bi", "x")], outputs: [port("out", "y")] }),
          task("c", { title: "c", kind: "comment", note: "" , inputs: [port("comment-in", "", "string")], outputs: [port("comment-out", "", "string")] }),
          task("e", { title: "E", inEqualsOut: true, inputs: [port("ei", "Rows")], outputs: [port("eo", "Rows")] }),
          task("p", { title: "", inputs: [], outputs: [], subgraph: packedGraph([], [], [task("inner", { title: "FILE inside" })]) }),
          task("z", { title: "" }),
        ],
        edges: [wire("w1", "b", "out", "a", "i1"), wire("w2", "e", "eo", "a", "i2")],
        canvases: [{ id: "side", title: "Side", graph: { nodes: [task("s", { title: "side file" })], edges: [] } }],
      }),
    );

  it("matches literally and case-insensitively, the first match only", () => {
    setLanguage("en");
    const value = searched();
    const hits = searchProject(value, "name", ".");
    expect(hits.map((hit) => hit.node.id)).toEqual(["a"]);
    expect(hits[0]).toMatchObject({ offset: 9, length: 1, text: "Read file.txt", key: ":a:" });
    const files = searchProject(value, "name", "FILE");
    expect(files.map((hit) => [hit.node.id, hit.canvasTitle, hit.key])).toEqual([
      ["a", "Main canvas", ":a:"],
      ["b", "Main canvas", ":b:"],
      ["inner", "Main canvas / Untitled node", "/p:inner:"],
      ["s", "Side", "side:s:"],
    ]);
    expect(files[2].location).toEqual({ path: ["p"] });
    expect(searchProject(value, "name", "   ")).toEqual([]);
    expect(searchProject(value, "name", "a-b(c)[d]{e}*+?^$|\\")).toEqual([]);
    expect(searchProject(value, "name", "Untitled").map((hit) => hit.node.id)).toEqual(["p", "z"]);
  });

  it("searches ports with their ids, in=out nodes on their inputs only, and only non-empty comments", () => {
    const value = searched();
    const hits = searchProject(value, "attribute", "rows");
    expect(hits.map((hit) => hit.key)).toEqual([":a:i1", ":a:i2", ":a:o1", ":e:ei"]);
    expect(hits[0]).toMatchObject({ portId: "i1", previous: { id: "b", title: "Readfile" } });
    expect(hits[3].previous).toBeUndefined();
    expect(hits[3].next).toMatchObject({ id: "a" });
    expect(searchProject(value, "comment", "c")).toEqual([]);
    expect(searchScopes).toEqual(["name", "attribute", "comment"]);
  });

  it("reveals a node inside collapsed frames, the node itself unless searching names", () => {
    const graph: Graph = loadProject(
      project({
        nodes: [
          frame("outer", { data: { title: "o", color: "#6edec4", collapsed: true } }),
          frame("inner", { parentId: "outer", position: { x: 24, y: 46 }, data: { title: "i", color: "#6edec4", collapsed: true } }),
          task("n", { collapsed: true }, { parentId: "inner", position: { x: 24, y: 46 } }),
        ],
      }),
    );
    const byName = revealNode(graph, "n", "name");
    expect(byName.nodes.map((node) => (node.type === "frame" ? (node as FrameNode).data.collapsed : (node as TaskNode).data.collapsed))).toEqual([false, false, true]);
    expect(byName.nodes.filter((node) => node.selected).map((node) => node.id)).toEqual(["n"]);
    const byPort = revealNode(graph, "n", "attribute");
    expect((byPort.nodes[2] as TaskNode).data.collapsed).toBe(false);
    expect(revealNode(graph, "inner", "name")).toBe(graph);
    expect(revealNode(graph, "missing", "name")).toBe(graph);
  });
});
