import { describe, expect, it } from "vitest";
import { createTaskNode, blankDefinition, type FrameNode, type GraphNode, type TaskNode, type Wire } from "../document";
import type { FrameCardNode, TaskCardNode } from "./cardData";
import { createDisplayCache, deriveDisplay, type DisplayInput } from "./display";
import { frameNode, wire as typedWire } from "../document/fixtures/nodes";

const task = (id: string, x: number, y: number, parentId?: string, extra: Partial<TaskNode["data"]> = {}): TaskNode => {
  const node = createTaskNode(id, {
    ...blankDefinition,
    title: id,
    inputs: [{ id: `${id}-in`, name: "in", type: "int" }],
    outputs: [{ id: `${id}-out`, name: "out", type: "int" }],
  }, { x, y });
  return { ...node, ...(parentId ? { parentId } : {}), data: { ...node.data, ...extra } };
};
const frame = (id: string, collapsed = false, parentId?: string, opacity = 1): FrameNode =>
  frameNode(id, { width: 400, height: 300, ...(parentId ? { parentId } : {}), data: { opacity, collapsed } });
const wire = (id: string, source: string, target: string): Wire => typedWire(id, source, `${source}-out`, target, `${target}-in`);

const noUnsaved = new Set<string>();
const taskCallbacks = () => ({
  toggleCollapsed() {},
  reorderPort() {},
  renamePort() {},
  rename() {},
  updateNote() {},
  updateTable() {},
});
const frameCallbacks = () => ({ toggleCollapsed() {}, rename() {} });

function derive(nodes: GraphNode[], edges: Wire[], extra: Partial<DisplayInput> = {}, cache = createDisplayCache()) {
  return deriveDisplay(
    {
      nodes,
      edges,
      cutNodes: undefined,
      unsavedTemplates: noUnsaved,
      dotTarget: undefined,
      markerPrefix: "canvas-1",
      language: "zh-CN",
      taskCallbacks,
      frameCallbacks,
      ...extra,
    },
    cache,
  );
}

describe("deriveDisplay", () => {
  it("reroutes wires to the outermost collapsed frames and hides those inside one", () => {
    const nodes = [frame("A", true), task("a", 24, 46, "A"), frame("inner", true, "A"), task("a2", 24, 46, "inner"), frame("B", true), task("b", 24, 46, "B")];
    const edges = [wire("w1", "a", "b"), wire("w2", "a2", "b"), wire("w3", "a", "a2")];
    const display = derive(nodes, edges);
    const shown = display.edges.map((edge) => [edge.id, edge.hidden === true, edge.source, edge.sourceHandle, edge.target, edge.targetHandle]);
    expect(shown).toEqual([
      ["w1", false, "A", "outputs-w1", "B", "inputs-w1"],
      ["w2", false, "A", "outputs-w2", "B", "inputs-w2"],
      ["w3", true, "a", "a-out", "a2", "a2-in"],
    ]);
    const byId = new Map(display.nodes.map((node) => [node.id, node]));
    expect((byId.get("A") as FrameCardNode).data.proxyOutputs.map((port) => port.id)).toEqual(["outputs-w1", "outputs-w2"]);
    expect(byId.get("a2")?.hidden).toBe(true);
    expect(byId.get("inner")?.hidden).toBe(true);
    expect((byId.get("A") as FrameCardNode).data.memberCount).toBe(2);
    expect((byId.get("A") as FrameCardNode).data.hasGroups).toBe(true);
    expect(display.legend).toEqual(["int"]);
  });

  it("multiplies opacity down the frames and halves it for cut nodes; sizes, z-order and labels", () => {
    const nodes = [frame("f", false, undefined, 0.5), task("m", 10, 40, "f", { opacity: 0.5 })];
    const display = derive(nodes, [], { cutNodes: new Set(["m"]) });
    const [shownFrame, member] = display.nodes;
    expect(member.style?.opacity).toBe(0.125);
    expect(shownFrame.style?.opacity).toBe(0.5);
    expect([shownFrame.zIndex, member.zIndex, member.width, member.height]).toEqual([-1, 2, 224, undefined]);
    expect([shownFrame.dragHandle, member.dragHandle]).toEqual([".frame-heading", ".task-card"]);
    expect(member.ariaLabel).toBe("节点：m");
    expect(shownFrame.ariaLabel).toBe("分组：f");
    const data = (shownFrame as FrameCardNode).data;
    expect([data.minWidth, data.minHeight]).toEqual([10 + 224 + 24, 40 + 88 + 24]);
  });

  it("classes wires by their port types, cut ends and the Dot target", () => {
    const a = task("a", 0, 0);
    const b = task("b", 300, 0, undefined, { inputs: [{ id: "b-in", name: "in", type: "float" }] });
    const display = derive([a, b], [wire("w", "a", "b")], { cutNodes: new Set(["b"]), dotTarget: "w" });
    const [edge] = display.edges as { className?: string; style?: { stroke?: string }; data?: unknown; zIndex?: number; interactionWidth?: number }[];
    expect(edge.className).toBe("wire-different wire-dot-target wire-cut");
    expect(edge.style?.stroke).toBe("#eeb76b");
    expect([edge.zIndex, edge.interactionWidth]).toEqual([1, 23]);
    expect(edge.data).toEqual({ arrow: "forward", marker: "canvas-1-int", dotSource: false, dotTarget: false });
    expect(display.legend).toEqual([]);
  });

  it("reuses every unchanged object, and the wire list itself while no wire changes", () => {
    const cache = createDisplayCache();
    const nodes = [frame("f"), task("a", 24, 46, "f"), task("b", 400, 0)];
    const edges = [wire("w", "a", "b")];
    const first = derive(nodes, edges, {}, cache);
    const moved = [nodes[0], nodes[1], { ...nodes[2], position: { x: 500, y: 0 } }];
    const second = derive(moved, edges, {}, cache);
    expect(second.nodes[0]).toBe(first.nodes[0]);
    expect(second.nodes[1]).toBe(first.nodes[1]);
    expect(second.nodes[2]).not.toBe(first.nodes[2]);
    // The moved node keeps its view data, so its card is not drawn again.
    expect(second.nodes[2].data).toBe(first.nodes[2].data);
    expect(second.nodes[2].position).toEqual({ x: 500, y: 0 });
    expect(second.edges).toBe(first.edges);
    expect(second.legend).toBe(first.legend);
    expect((second.nodes[1] as TaskCardNode).data.rename).toBe((first.nodes[1] as TaskCardNode).data.rename);
    const english = derive(moved, edges, { language: "en" }, cache);
    expect(english.nodes[1]).not.toBe(first.nodes[1]);
    expect(english.nodes[2].data).not.toBe(second.nodes[2].data);
  });

  it.each([
    {
      name: "a port renamed after a drag step",
      change: (nodes: GraphNode[]) =>
        nodes.map((node) =>
          node.id === "b" && node.type === "task" ? { ...node, data: { ...node.data, inputs: [{ id: "b-in", name: "renamed", type: "int" as const }] } } : node,
        ),
      expected: { hidden: false, source: "a", target: "b", label: "连线：out → renamed", legend: ["int"] },
    },
    {
      name: "the frame around the source collapsed",
      change: (nodes: GraphNode[]) => nodes.map((node) => (node.id === "f" && node.type === "frame" ? { ...node, data: { ...node.data, collapsed: true } } : node)),
      expected: { hidden: false, source: "f", target: "b", label: "连线：out → in", legend: ["int"] },
    },
    {
      name: "the target removed",
      change: (nodes: GraphNode[]) => nodes.filter((node) => node.id !== "b"),
      expected: { hidden: true, source: "a", target: "b", label: undefined, legend: [] },
    },
    {
      name: "the source cut",
      change: (nodes: GraphNode[]) => nodes,
      extra: { cutNodes: new Set(["a"]) },
      expected: { hidden: false, source: "a", target: "b", label: "连线：out → in", legend: ["int"], className: "wire-same wire-cut" },
    },
  ])("re-derives a wire whose ends changed after a step that reused it: $name", ({ change, expected, extra }) => {
    const cache = createDisplayCache();
    const nodes: GraphNode[] = [frame("f"), task("a", 24, 46, "f"), task("b", 400, 0)];
    const edges = [wire("w", "a", "b")];
    derive(nodes, edges, {}, cache);
    const moved = nodes.map((node) => (node.id === "b" ? { ...node, position: { x: 450, y: 10 } } : node));
    derive(moved, edges, {}, cache);
    const display = derive(change(moved), edges, extra ?? {}, cache);
    const [edge] = display.edges as { hidden?: boolean; source: string; target: string; ariaLabel?: string; className?: string }[];
    const seen = { hidden: edge.hidden === true, source: edge.source, target: edge.target, label: edge.ariaLabel, legend: display.legend };
    expect(expected.className === undefined ? seen : { ...seen, className: edge.className }).toEqual(expected);
  });

  it("follows a frame's opacity into its members after steps that moved nothing but positions", () => {
    const cache = createDisplayCache();
    const nodes: GraphNode[] = [frame("f"), task("a", 24, 46, "f")];
    derive(nodes, [], {}, cache);
    derive([nodes[0], { ...nodes[1], position: { x: 30, y: 50 } }], [], {}, cache);
    const faded = derive([{ ...(nodes[0] as FrameNode), data: { ...(nodes[0] as FrameNode).data, opacity: 0.5 } }, nodes[1]], [], {}, cache);
    expect(faded.nodes.map((node) => node.style?.opacity)).toEqual([0.5, 0.5]);
  });

  it("derives after any run of steps, drag steps among them, what a derivation from scratch derives", () => {
    let seed = 11;
    const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
    const pick = <T,>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
    let nodes: GraphNode[] = [
      frame("f"),
      frame("g", false, "f"),
      task("a", 24, 46, "f"),
      task("b", 400, 0),
      task("c", 30, 60, "g"),
      frame("h", true),
      task("d", 10, 50, "h"),
      task("e", 600, 300),
    ];
    let edges = [wire("w1", "a", "b"), wire("w2", "c", "d"), wire("w3", "b", "c"), wire("w4", "e", "a")];
    const inputs: Partial<DisplayInput>[] = [{}, { cutNodes: new Set(["a", "c"]) }, { language: "en" }, { dotTarget: "w3" }];
    let extra = inputs[0];
    const moved = (node: GraphNode): GraphNode => ({ ...node, position: { x: node.position.x + Math.round(random() * 40 - 20), y: node.position.y + 7 } });
    const steps: (() => void)[] = [
      // Drag steps: one node, or a few, moved; a frame's drag preview.
      () => (nodes = nodes.map((node) => (node === pick(nodes) ? moved(node) : node))),
      () => (nodes = nodes.map((node) => (random() < 0.3 ? moved(node) : node))),
      () => (nodes = nodes.map((node) => (node.type === "frame" && random() < 0.5 ? ({ ...node, preview: { width: 500 + Math.round(random() * 100), height: 400 } } as GraphNode) : node))),
      () => (nodes = nodes.map((node) => (node.type === "frame" && random() < 0.5 ? ({ ...node, data: { ...node.data, collapsed: !node.data.collapsed } } as GraphNode) : node))),
      () => (nodes = nodes.map((node) => (node.type === "task" && random() < 0.3 ? { ...node, data: { ...node.data, title: `${node.data.title}!` } } : node))),
      () => (nodes = [...nodes, task(`n${nodes.length}`, 50, 60, pick(["f", "g", undefined]))]),
      () => (nodes = nodes.filter((node) => node.type === "frame" || random() < 0.9)),
      () => (edges = random() < 0.5 ? edges.slice(1) : [...edges, wire(`w${edges.length + 10}`, pick(nodes).id, pick(nodes).id)]),
      () => (extra = pick(inputs)),
    ];
    const plain = (display: ReturnType<typeof derive>) =>
      JSON.parse(JSON.stringify({ nodes: display.nodes, edges: display.edges, legend: display.legend, anyShown: display.anyShown, byId: [...display.byId] }));
    const cache = createDisplayCache();
    for (let step = 0; step < 300; step += 1) {
      // Mostly drag steps, as in use.
      (random() < 0.6 ? steps[Math.floor(random() * 3)] : pick(steps))();
      expect(plain(derive(nodes, edges, extra, cache)), `step ${step}`).toEqual(plain(derive(nodes, edges, extra)));
    }
  });
});

