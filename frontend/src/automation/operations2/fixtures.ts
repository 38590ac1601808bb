// Small projects and a batch runner for the canvas-edit operations' tests.
import { expect } from "vitest";
import { createTable, newProject } from "../../document";
import type { ArrowStyle, FrameNode, Graph, GraphNode, Port, PortType, Project, TaskNode, TaskNodeData, Wire } from "../../document";
import { frameNode } from "../../document/fixtures/nodes";
import { runAutomationBatch, type AutomationBatchOutcome } from "../batch";
import type { AutomationFailure, AutomationSuccess } from "../protocol";
import { newAutomationState, type AutomationState } from "../state";

export const port = (id: string, name: string = id, type: PortType = "int"): Port => ({ id, name, type });

export function task(id: string, data: Partial<TaskNodeData> = {}, extra: Partial<TaskNode> = {}): TaskNode {
  return {
    id,
    type: "task",
    position: { x: 0, y: 0 },
    data: { title: id, kind: "io", color: "#6edec4", opacity: 1, glyph: "box", inputs: [], outputs: [], collapsed: false, ...data },
    ...extra,
  };
}

export const comment = (id: string, extra: Partial<TaskNode> = {}): TaskNode =>
  task(id, { kind: "comment", glyph: "comment", note: "", inputs: [port("comment-in", "", "string")], outputs: [port("comment-out", "", "string")] }, extra);

export const dot = (id: string, extra: Partial<TaskNode> = {}): TaskNode =>
  task(id, { kind: "dot", glyph: "dot", inputs: [port("dot-in", "", "list")], outputs: [port("dot-out", "", "list")] }, extra);

export const tableNode = (id: string, extra: Partial<TaskNode> = {}): TaskNode =>
  task(id, { kind: "table", glyph: "table", table: createTable(), tableSize: { width: 344, height: 212 } }, extra);

export const imageNode = (id: string, extra: Partial<TaskNode> = {}): TaskNode =>
  task(id, { kind: "image", glyph: "image", image: { mode: "link", path: "/tmp/a.png" }, imageSize: { width: 260, height: 200 } }, extra);

export const frame = (id: string, extra: Partial<FrameNode> = {}): FrameNode => frameNode(id, extra);

export function wire(id: string, source: string, sourceHandle: string, target: string, targetHandle: string, arrow: ArrowStyle = "forward"): Wire {
  return { id, source, target, sourceHandle, targetHandle, arrow };
}

/** A project whose main canvas holds the nodes and wires. */
export function projectWith(nodes: GraphNode[], edges: Wire[] = [], extra: Partial<Project> = {}): Project {
  return { ...newProject(), nodes, edges, ...extra };
}

/** Two connected nodes "a" -> "b" and a group "g" holding a comment "c". */
export function sampleProject(): Project {
  return projectWith(
    [
      task("a", { outputs: [port("out")] }, { position: { x: 0, y: 0 } }),
      task("b", { inputs: [port("in"), port("in2")] }, { position: { x: 400, y: 0 } }),
      frame("g", { position: { x: 0, y: 400 }, width: 272, height: 224 }),
      comment("c", { parentId: "g", position: { x: 24, y: 46 } }),
    ],
    [wire("w", "a", "out", "b", "in")],
  );
}

export function stateOf(project: Project, extra: Partial<AutomationState> = {}): AutomationState {
  return { ...newAutomationState(project), ...extra };
}

export type Action = { op: string } & Record<string, unknown>;

export function run(project: Project, actions: Action[], extra: Partial<AutomationState> = {}): AutomationBatchOutcome {
  return runAutomationBatch(stateOf(project, extra), { actions });
}

/** The outcome of a batch that must succeed, with the value of its last action. */
export function succeed(project: Project, actions: Action[], extra: Partial<AutomationState> = {}) {
  const outcome = run(project, actions, extra);
  expect(outcome.reply, JSON.stringify(outcome.reply)).toMatchObject({ ok: true });
  const reply = outcome.reply as AutomationSuccess;
  return { ...outcome, reply, value: reply.results[reply.results.length - 1].value as never, project: outcome.state.project, history: outcome.state.history };
}

/** Runs a single action that must fail and checks that nothing of the state changed. */
export function fail(project: Project, action: Action, extra: Partial<AutomationState> = {}): AutomationFailure {
  const state = stateOf(project, extra);
  const outcome = runAutomationBatch(state, { actions: [action] });
  expect(outcome.reply.ok, JSON.stringify(outcome.reply)).toBe(false);
  expect(outcome.state).toBe(state);
  expect(state.project).toBe(project);
  return outcome.reply as AutomationFailure;
}

/** The code and message of a failing action, or the paths of its issues for invalid parameters. */
export function failureSummary(reply: AutomationFailure) {
  return reply.issues ? { code: reply.code, paths: reply.issues.map((issue) => issue.path) } : { code: reply.code, message: reply.message };
}

export function nodeOf(graph: Graph, id: string): GraphNode {
  const node = graph.nodes.find((candidate) => candidate.id === id);
  if (!node) throw new Error("no node " + id);
  return node;
}

export const taskOf = (graph: Graph, id: string) => nodeOf(graph, id) as TaskNode;
export const frameOf = (graph: Graph, id: string) => nodeOf(graph, id) as FrameNode;
