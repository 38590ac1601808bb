// Wire edits: the connection rule, connecting, splicing a Dot into a wire and
// arrow styles.
import { portKey, putInputWire } from "./graphRules";
import { isDot } from "./sizes";
import type { ArrowStyle, Graph, GraphNode, Port, Wire } from "./types";
import { resolveWire, type Connection } from "./wireEnds";

/**
 * Whether a wire may join these ports: both ends resolve, the input is not
 * fed by that very output already, and a wire into a Dot closes no loop of
 * Dots. Port types are never compared.
 */
export function canConnect(byId: ReadonlyMap<string, GraphNode>, inputWires: ReadonlyMap<string, Wire>, connection: Connection): boolean {
  const ends = resolveWire(byId, connection);
  if (!ends) return false;
  const existing = inputWires.get(portKey(connection.target, connection.targetHandle));
  if (existing && existing.source === connection.source && existing.sourceHandle === connection.sourceHandle) return false;
  if (!isDot(ends.target)) return true;
  const visited = new Set<string>();
  let current: GraphNode | undefined = ends.source;
  while (current && isDot(current)) {
    if (current.id === ends.target.id || visited.has(current.id)) return false;
    visited.add(current.id);
    const input: Port | undefined = current.data.inputs[0];
    const feeding: Wire | undefined = input ? inputWires.get(portKey(current.id, input.id)) : undefined;
    current = feeding ? byId.get(feeding.source) : undefined;
  }
  return true;
}

/**
 * Adds a complete wire; it replaces any wire into the same input and goes
 * last. The same graph when the connection is refused or the id is in use.
 */
export function connectWire<G extends Graph>(graph: G, wire: Wire): G {
  if (graph.edges.some((existing) => existing.id === wire.id)) return graph;
  // The rule looks only at the two ends, at Dots and at the wires into Dots
  // and into the target input: lookups of those alone decide the same.
  const byId = new Map<string, GraphNode>();
  for (const node of graph.nodes) if (node.id === wire.source || node.id === wire.target || isDot(node)) byId.set(node.id, node);
  const inputWires = new Map<string, Wire>();
  for (const existing of graph.edges) {
    const target = byId.get(existing.target);
    if (existing.target === wire.target || (target !== undefined && isDot(target))) putInputWire(inputWires, existing);
  }
  if (!canConnect(byId, inputWires, wire)) return graph;
  const edges = graph.edges.filter((existing) => existing.target !== wire.target || existing.targetHandle !== wire.targetHandle);
  edges.push(wire);
  return { ...graph, edges };
}

/** Whether some wire starts or ends at the node. */
export function hasWires(graph: Graph, nodeId: string): boolean {
  return graph.edges.some((wire) => wire.source === nodeId || wire.target === nodeId);
}

/**
 * Splices a Dot without wires into a wire: the wire now ends at the Dot, and
 * a new wire with the same arrow leaves the Dot for the old target. The same
 * graph when refused.
 */
export function insertDotIntoWire<G extends Graph>(graph: G, dotId: string, wireId: string, newWireId: string): G {
  const dot = graph.nodes.find((node) => node.id === dotId);
  const index = graph.edges.findIndex((wire) => wire.id === wireId);
  if (!isDot(dot) || index < 0 || hasWires(graph, dotId) || graph.edges.some((wire) => wire.id === newWireId)) return graph;
  const input = dot.data.inputs[0];
  const output = dot.data.outputs[0];
  if (!input || !output) return graph;
  const wire = graph.edges[index];
  const retargeted: Wire = { ...wire, target: dotId, targetHandle: input.id };
  const onward: Wire = { id: newWireId, source: dotId, target: wire.target, sourceHandle: output.id, targetHandle: wire.targetHandle, arrow: wire.arrow };
  const edges = graph.edges.slice();
  edges.splice(index, 1, retargeted, onward);
  return { ...graph, edges };
}

/** Sets the arrow style of the listed wires; the same graph when none changes. Unchanged wires keep their identity. */
export function setWireArrows<G extends Graph>(graph: G, wireIds: Iterable<string>, arrow: ArrowStyle): G {
  const ids = new Set(wireIds);
  let changed = false;
  const edges = graph.edges.map((wire) => {
    if (!ids.has(wire.id) || wire.arrow === arrow) return wire;
    changed = true;
    return { ...wire, arrow };
  });
  return changed ? { ...graph, edges } : graph;
}
