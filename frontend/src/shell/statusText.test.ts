import { afterAll, describe, expect, it } from "vitest";
import type { Graph, GraphNode, Wire } from "../document";
import { setLanguage, type Language } from "./i18n";
import { graphCounts, selectionStatus } from "./statusText";
import { frameNode, port, taskNode, wire as typedWire } from "../document/fixtures/nodes";

const task = (id: string, title: string, inputs = [port("in", "in", "int")], outputs = [port("out", "out", "int")]): GraphNode =>
  taskNode(id, { data: { format: "vellicor-node", version: 1, title, inputs, outputs } });
const frame = (id: string, title: string): GraphNode => frameNode(id, { data: { title } });
const wire = (id: string, source: string, target: string, targetHandle = "in"): Wire => typedWire(id, source, "out", target, targetHandle);

const alpha = task("a", "Alpha");
const beta = task("b", "Beta");
const untitled = task("c", "");
const group = frame("g", "Stage one");
const joined = wire("w1", "a", "b");
const broken = wire("w2", "a", "missing");
const graph: Graph = { nodes: [group, alpha, beta, untitled], edges: [joined, broken] };

afterAll(() => setLanguage("zh-CN"));

describe("status bar texts", () => {
  it("counts task nodes and wires, not groups", () => {
    expect(graphCounts(graph)).toEqual({ nodes: 3, wires: 2 });
  });

  const cases: Array<{ name: string; language: Language; nodes: GraphNode[]; wires: Wire[]; names: string; more: boolean; summary: string }> = [
    { name: "nothing", language: "en", nodes: [], wires: [], names: "", more: false, summary: "Selected 0 items" },
    { name: "nothing", language: "zh-CN", nodes: [], wires: [], names: "", more: false, summary: "已选择 0 项" },
    { name: "one node", language: "en", nodes: [alpha], wires: [], names: "Alpha", more: false, summary: "Selected 1 nodes" },
    { name: "one group", language: "en", nodes: [group], wires: [], names: "Stage one", more: false, summary: "Selected 1 groups" },
    { name: "one group", language: "zh-CN", nodes: [group], wires: [], names: "Stage one", more: false, summary: "已选择 1 个分组" },
    {
      name: "two nodes and a wire",
      language: "en",
      nodes: [alpha, beta],
      wires: [joined],
      names: "Alpha, Beta, out → in",
      more: false,
      summary: "Selected 3 items (2 nodes)",
    },
    {
      name: "two nodes and a wire",
      language: "zh-CN",
      nodes: [alpha, beta],
      wires: [joined],
      names: "Alpha、Beta、out → in",
      more: false,
      summary: "已选择 3 项（2 个节点）",
    },
    { name: "a group and a wire", language: "en", nodes: [group], wires: [joined], names: "Stage one, out → in", more: false, summary: "Selected 2 items" },
    { name: "an unresolvable wire", language: "en", nodes: [], wires: [broken], names: "Connections", more: false, summary: "Selected 1 connections" },
    { name: "an unresolvable wire", language: "zh-CN", nodes: [], wires: [broken], names: "连线", more: false, summary: "已选择 1 条连线" },
    {
      name: "more than three objects",
      language: "en",
      nodes: [group, alpha, beta, untitled],
      wires: [joined],
      names: "Stage one, Alpha, Beta",
      more: true,
      summary: "Selected 5 items (3 nodes)",
    },
    {
      name: "an untitled node with wires after it",
      language: "en",
      nodes: [untitled],
      wires: [joined, broken],
      names: "Untitled node, out → in, Connections",
      more: false,
      summary: "Selected 3 items (1 nodes)",
    },
  ];

  it.each(cases)("$name ($language)", ({ language, nodes, wires, names, more, summary }) => {
    setLanguage(language);
    expect(selectionStatus(graph, nodes, wires)).toEqual({ names, more, summary });
  });
});
