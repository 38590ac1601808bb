// A wire's ends: the task nodes and ports it joins.
import type { GraphNode, Port, TaskNode, Wire } from "./types";

export interface WireEnds {
  source: TaskNode;
  target: TaskNode;
  output: Port;
  input: Port;
  /** The output's type equals the input's. */
  matches: boolean;
}

export type Connection = Pick<Wire, "source" | "sourceHandle" | "target" | "targetHandle">;

/** The ends of a wire between two different task nodes whose ports exist; nothing otherwise. */
export function resolveWire(byId: ReadonlyMap<string, GraphNode>, wire: Connection): WireEnds | undefined {
  if (wire.source === wire.target) return undefined;
  const source = byId.get(wire.source);
  const target = byId.get(wire.target);
  if (source?.type !== "task" || target?.type !== "task") return undefined;
  const output = source.data.outputs.find((port) => port.id === wire.sourceHandle);
  const input = target.data.inputs.find((port) => port.id === wire.targetHandle);
  if (!output || !input) return undefined;
  return { source, target, output, input, matches: output.type === input.type };
}
