import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { builtinFiles } from "../../Nodes/builtinLibrary";
import { parseProjectText } from "../read";
import { createSampleProject } from "../sampleProject";
import type { GraphNode, Project, TaskNode } from "../types";
import { projectForWriting, serializeProject } from "../write";
import { workspaceDraftFragments, workspaceDraftText } from "./draftText";
import { smallProject } from "./fixtures/fakes";

type Json = Record<string, unknown>;

const fixture = (name: string) => readFileSync(new URL(`../fixtures/${name}`, import.meta.url), "utf8");

/** The draft text the plain way: the whole project through `serializeProject`, then the envelope. */
const plainDraft = (project: Project, dirty: boolean) => JSON.stringify({ dirty, contents: serializeProject(project) });

/** Compares the draft text with the plain one for both flags; true when the project could be written. */
function expectSameDraft(project: Project): boolean {
  let expected: string;
  try {
    expected = plainDraft(project, true);
  } catch {
    expect(() => workspaceDraftText(project, true)).toThrow();
    return false;
  }
  const fragments = workspaceDraftFragments(project, true);
  expect(fragments.join("")).toBe(expected);
  // Written from pieces, not the plain way (which gives opening, text, closing).
  expect(fragments.length).toBeGreaterThan(3);
  expect(workspaceDraftText(project, false)).toBe(plainDraft(project, false));
  return true;
}

// A small deterministic random source, so that a failing case can be run again.
function randomSource(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (max: number) => Math.floor(next() * max);
  const pick = <T>(items: readonly T[]): T => items[int(items.length)];
  const chance = (p: number) => next() < p;
  return { next, int, pick, chance };
}

type Random = ReturnType<typeof randomSource>;

// Ids that are object member names elsewhere, and texts that need escapes.
const oddIds = ["__proto__", "constructor", "toString", "hasOwnProperty", "valueOf", "prototype", "0", "1e3", "a_b-C"];
const texts = ["", "Step", "名字", 'quote " and \\ backslash', "line\nbreak\ttab\u0001", "\u2028\u2029", "😀 é", " padded ", "\ud800 lone", "</script>"];
const numbers = [0, -0, 1, -12.5, 0.1 + 0.2, 1e21, 5e-7, 123456789.125, -3];
const kinds = ["io", "comment", "image", "table", "dot"];
const portTypes = ["int", "float", "string", "list", "dictionary", "bytes", "dictory"];
const glyphs = ["box", "source", "filter", "package", "inlet", "table", "dot"];
const colors = ["#6edec4", "#AABBCC", "#aabbcc", "#123456", "#7FAAF5"];

/** The same record with its keys in a random order, sometimes with a key the schema does not list. */
function shuffled(random: Random, fields: Json): Json {
  const keys = Object.keys(fields);
  for (let index = keys.length - 1; index > 0; index -= 1) {
    const other = random.int(index + 1);
    [keys[index], keys[other]] = [keys[other], keys[index]];
  }
  const result: Json = {};
  for (const key of keys) result[key] = fields[key];
  if (random.chance(0.1)) result.selected = random.chance(0.5);
  if (random.chance(0.05)) Object.defineProperty(result, "__proto__", { value: { x: 1 }, enumerable: true, configurable: true, writable: true });
  return result;
}

function generate(random: Random, depth = 0) {
  let serial = 0;
  const id = () => (random.chance(0.3) ? random.pick(oddIds) + (serial++ > 0 && random.chance(0.5) ? `-${serial}` : "") : `x${serial++}`);
  const point = () => shuffled(random, { x: random.pick(numbers), y: random.pick(numbers) });
  const port = () => shuffled(random, { id: id(), name: random.pick(["", "A", "A", "A 2", random.pick(texts)]), type: random.pick(portTypes) });
  const ports = () => Array.from({ length: random.int(4) }, port);
  const size = (width: number, height: number) => shuffled(random, { width: width + random.int(200), height: height + random.int(100) });

  const definition = (inner: boolean): Json => {
    const kind = random.pick(kinds);
    const fields: Json = { title: random.pick(texts), color: random.pick(colors), glyph: random.pick(glyphs), inputs: ports(), outputs: ports() };
    if (random.chance(0.5)) fields.format = "vellicor-node";
    if (random.chance(0.5)) fields.version = 1;
    if (kind !== "io" || random.chance(0.5)) fields.kind = kind;
    if (random.chance(0.4)) fields.opacity = random.pick([0, 0.5, 1]);
    if (random.chance(0.2)) fields.hidePortNames = random.chance(0.5);
    if (random.chance(0.25)) fields.inEqualsOut = random.chance(0.5);
    if (random.chance(0.2)) fields.originalPorts = shuffled(random, { inputs: ports(), outputs: ports() });
    if (random.chance(0.3)) fields.note = random.pick(texts);
    if (kind === "comment" && random.chance(0.5)) fields.commentSize = size(150, 90);
    if (kind === "image") {
      fields.image = random.chance(0.5)
        ? { mode: "link", path: random.pick(["C:\\images\\a.png", "  https://example.com/b.png ", "\\\\server\\share\\c.jpg"]) }
        : { mode: "embedded", name: "d.png", mimeType: "image/png", data: "iVBORw0KGgo=", ...(random.chance(0.5) ? { path: "D:\\d.png" } : {}) };
      if (random.chance(0.5)) fields.imageSize = size(150, 110);
    }
    if (kind === "table") {
      fields.table = { showTitle: random.chance(0.5), rows: 1 + random.int(4), columns: 1 + random.int(4), rowHeights: random.chance(0.5) ? [40] : [], columnWidths: [], cells: [["a", random.pick(texts)]] };
      if (random.chance(0.5)) fields.tableSize = size(160, 150);
    }
    if (!inner && depth < 2 && random.chance(0.15)) fields.subgraph = generate(random, depth + 1).graph;
    return fields;
  };

  const nodes: Json[] = [];
  const count = random.int(depth > 0 ? 5 : 25);
  for (let index = 0; index < count; index += 1) {
    const parentId = index > 0 && random.chance(0.3) ? (nodes[random.int(nodes.length)].id as string) : undefined;
    if (random.chance(0.2)) {
      const data: Json = { title: random.pick(texts), color: random.pick(colors) };
      if (random.chance(0.5)) data.opacity = 0.5;
      if (random.chance(0.5)) data.collapsed = random.chance(0.5);
      if (random.chance(0.5)) data.manualSize = random.chance(0.5);
      const frame: Json = { id: id(), type: "frame", position: point(), width: 1 + random.int(500), height: 0.5 + random.int(300), data: shuffled(random, data) };
      if (parentId !== undefined) frame.parentId = parentId;
      if (random.chance(0.2)) frame.preview = { width: 10, height: 10 };
      nodes.push(shuffled(random, frame));
    } else {
      const data: Json = { ...definition(false), collapsed: random.chance(0.3) };
      if (random.chance(0.1)) data.boundary = random.pick(["input", "output"]);
      if (random.chance(0.3)) data.templateId = random.pick(["t1", "t2", "missing", builtinFiles[0].definition.id]);
      const task: Json = { id: id(), type: "task", position: point(), data: shuffled(random, data) };
      if (parentId !== undefined) task.parentId = parentId;
      nodes.push(shuffled(random, task));
    }
  }
  const edges = Array.from({ length: random.int(8) }, () => {
    const wire: Json = { id: id(), source: id(), target: id(), sourceHandle: id(), targetHandle: id() };
    if (random.chance(0.6)) wire.arrow = random.pick(["none", "reverse", "forward", "both", "parallel"]);
    return shuffled(random, wire);
  });
  const graph: Json = { nodes, edges };
  if (random.chance(0.4)) graph.title = random.pick(["Main", "  Inner  ", "画布"]);
  if (random.chance(0.4)) graph.viewport = shuffled(random, { x: random.pick(numbers), y: random.pick(numbers), zoom: random.pick([0.12, 1, 3]) });
  return { graph: shuffled(random, graph) };
}

function generateProject(seed: number): Json {
  const random = randomSource(seed);
  const { graph } = generate(random);
  const templates = ["t1", "t2", ...(random.chance(0.3) ? [builtinFiles[1].definition.id] : [])].map((id) => {
    const { graph: inner } = generate(random, 2);
    const template: Json = { title: "Preset " + id, color: "#6edec4", glyph: "filter", inputs: [], outputs: [], id };
    if (random.chance(0.5)) template.groupId = random.pick(["g1", "g2"]);
    if (random.chance(0.2)) template.subgraph = inner;
    return shuffled(random, template);
  });
  const project: Json = {
    ...graph,
    format: "vellicor",
    version: 1,
    name: random.pick(texts),
    templates,
  };
  // The editor always holds these lists; only the custom colours may be missing.
  project.libraryGroups = random.chance(0.7) ? [{ id: "g1", title: " Presets " }, { id: "g2", title: "Basic", ...(random.chance(0.5) ? { path: "Basic/More" } : {}) }] : [];
  if (random.chance(0.7)) project.customColors = [...colors, "#FFFFFF"];
  project.canvases = Array.from({ length: random.int(4) }, (_, index) =>
    shuffled(random, { id: random.pick(oddIds) + index, title: random.pick(["One", " Two "]), graph: generate(random, 1).graph }),
  );
  return shuffled(random, project);
}

/** Replaces the node at `index` of a graph, making new objects only on the way to it. */
function withNode<G extends { nodes: GraphNode[] }>(graph: G, index: number, node: GraphNode): G {
  const nodes = graph.nodes.slice();
  nodes[index] = node;
  return { ...graph, nodes };
}

/** One edit of the kinds the editor makes: new objects for what changes, the rest shared. */
function edit(random: Random, project: Project): Project {
  const nodes = project.nodes;
  const index = random.int(Math.max(1, nodes.length));
  const node = nodes[index];
  switch (random.int(9)) {
    case 0:
      return node ? withNode(project, index, { ...node, position: { x: random.pick(numbers), y: 7 } }) : project;
    case 1:
      return node?.type === "task" ? withNode(project, index, { ...node, data: { ...node.data, title: random.pick(texts) } }) : project;
    case 2:
      return node ? withNode(project, index, { ...node, selected: true } as GraphNode) : project;
    case 3: {
      // Deep inside the first packed node: new objects from the changed node up.
      const packed = nodes.findIndex((candidate) => candidate.type === "task" && candidate.data.subgraph !== undefined);
      if (packed < 0) return { ...project, name: random.pick(texts) };
      const outer = nodes[packed] as TaskNode;
      const inner = outer.data.subgraph!;
      const target = inner.nodes.findIndex((candidate) => candidate.type === "task");
      if (target < 0) return project;
      const innerNode = inner.nodes[target] as TaskNode;
      const subgraph = withNode(inner, target, { ...innerNode, data: { ...innerNode.data, note: random.pick(texts) } });
      return withNode(project, packed, { ...outer, data: { ...outer.data, subgraph } });
    }
    case 4:
      return { ...project, nodes: nodes.filter((_, position) => position !== index) };
    case 5:
      return { ...project, edges: [...project.edges, { id: "w-new", source: "a", target: "b", sourceHandle: "o", targetHandle: "i", arrow: "both" }] };
    case 6:
      return { ...project, customColors: [random.pick(colors)], viewport: { x: 1, y: 2, zoom: 0.5 } };
    case 7: {
      if (project.canvases.length === 0) return { ...project, title: random.pick(["Main", "Other"]) };
      const canvas = project.canvases[0];
      const canvases = project.canvases.slice();
      canvases[0] = { ...canvas, graph: { ...canvas.graph, nodes: canvas.graph.nodes.slice(1) } };
      return { ...project, canvases };
    }
    default: {
      const templates = project.templates.slice();
      if (templates.length > 0) templates[0] = { ...templates[0], title: random.pick(texts) };
      return { ...project, templates };
    }
  }
}

describe("the draft text", () => {
  it.each([
    ["the golden project as read", () => parseProjectText(fixture("golden-input.vellicor"))],
    ["the golden file as held in memory unread", () => JSON.parse(fixture("golden-input.vellicor").trimStart()) as Project],
    ["the golden project as written", () => parseProjectText(fixture("golden-expected.vellicor"))],
    ["the sample project", () => createSampleProject()],
    ["a small project", () => parseProjectText(JSON.stringify(smallProject()))],
  ])("is the plain draft text for %s", (_name, make) => {
    expect(expectSameDraft(make())).toBe(true);
  });

  it("is the plain draft text for generated projects, as held in memory and as parsed", () => {
    let written = 0;
    for (let seed = 1; seed <= 200; seed += 1) {
      const value = generateProject(seed) as unknown as Project;
      if (!expectSameDraft(value)) continue;
      written += 1;
      // Parsed by the schema (saved key order, defaults filled in), as a project is after reading.
      expectSameDraft(projectForWriting(value));
    }
    // The generator makes valid documents; the rare invalid one checks that both fail.
    expect(written).toBeGreaterThan(170);
  }, 60_000);

  it("stays the plain draft text through edits that share most objects with the last draft", () => {
    const starts = [
      ...Array.from({ length: 30 }, (_, index) => generateProject(index + 1) as unknown as Project),
      parseProjectText(fixture("golden-input.vellicor")),
      createSampleProject(),
    ];
    starts.forEach((start, index) => {
      const random = randomSource((index + 1) * 7919);
      let project = start;
      if (!expectSameDraft(project)) return;
      for (let step = 0; step < 25; step += 1) {
        project = edit(random, project);
        expectSameDraft(project);
      }
    });
  }, 60_000);

  it("gives equal fragments for an unchanged text and different ones after a change", () => {
    const project = parseProjectText(fixture("golden-input.vellicor"));
    const before = workspaceDraftFragments(project, true);
    const reselected = { ...project, nodes: project.nodes.map((node) => ({ ...node, selected: true })) };
    expect(workspaceDraftFragments(reselected, true)).toEqual(before);
    const moved = withNode(project, 0, { ...project.nodes[0], position: { x: 99, y: 99 } });
    expect(workspaceDraftFragments(moved, true)).not.toEqual(before);
  });

  const valid = () => parseProjectText(fixture("golden-input.vellicor"));
  it.each<[string, () => unknown]>([
    ["a node id that is not an id", () => ({ ...valid(), nodes: [{ ...valid().nodes[0], id: "not an id" }] })],
    ["a node list that is not a list", () => ({ ...valid(), nodes: { 0: valid().nodes[0] } })],
    ["a node that is not a record", () => ({ ...valid(), nodes: [null] })],
    ["a hole in the wire list", () => ({ ...valid(), edges: new Array(2) })],
    ["a zoom out of range", () => ({ ...valid(), viewport: { x: 0, y: 0, zoom: 5 } })],
    ["a canvas without a graph", () => ({ ...valid(), canvases: [{ id: "c", title: "C" }] })],
    ["an inner canvas that is not a record", () => {
      const project = valid();
      const index = project.nodes.findIndex((node) => node.type === "task");
      const node = project.nodes[index] as TaskNode;
      return withNode(project, index, { ...node, data: { ...node.data, subgraph: "inside" } } as unknown as GraphNode);
    }],
    ["a table with a key of its own", () => {
      const project = valid();
      const index = project.nodes.findIndex((node) => node.type === "task");
      const node = project.nodes[index] as TaskNode;
      const table = { showTitle: true, rows: 1, columns: 1, rowHeights: [], columnWidths: [], cells: [], extra: 1 };
      return withNode(project, index, { ...node, data: { ...node.data, kind: "table", table } } as unknown as GraphNode);
    }],
  ])("fails like serializeProject for %s", (_name, make) => {
    const project = make() as Project;
    expect(() => serializeProject(project)).toThrow();
    expect(() => workspaceDraftText(project, true)).toThrow();
  });
});
