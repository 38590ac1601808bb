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
  return wireEnds(byId.get(wire.source), byId.get(wire.target), wire);
}

/** The same with the wire's two nodes already looked up (undefined where missing). */
export function wireEnds(source: GraphNode | undefined, target: GraphNode | undefined, wire: Connection): WireEnds | undefined {
  if (wire.source === wire.target) return undefined;
  if (source?.type !== "task" || target?.type !== "task") return undefined;
  const output = portWithId(source.data.outputs, wire.sourceHandle);
  const input = portWithId(target.data.inputs, wire.targetHandle);
  if (!output || !input) return undefined;
  return { source, target, output, input, matches: output.type === input.type };
}

function portWithId(ports: readonly Port[], id: string): Port | undefined {
  for (let index = 0; index < ports.length; index += 1) if (ports[index].id === id) return ports[index];
  return undefined;
}
