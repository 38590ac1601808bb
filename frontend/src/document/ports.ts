// Port names and what each node kind allows of its ports.
import { fixedPorts } from "./constants";
import type { NodeKind, Port, TaskNodeData } from "./types";

/** True when a port other than `exceptId` has exactly this name. */
export function isPortNameTaken(ports: readonly Port[], name: string, exceptId?: string): boolean {
  return ports.some((port) => port.id !== exceptId && port.name === name);
}

/** `base` followed by the smallest number from `start` up that is not taken. */
export function nextFreeName(taken: ReadonlySet<string>, base: string, start: number): string {
  let number = start;
  while (taken.has(base + number)) number += 1;
  return base + number;
}

/**
 * Renames later ports that repeat an earlier name ("A", "A" -> "A", "A 2");
 * the same list when all names differ. Ids and types never change.
 */
export function uniquePortNames(ports: Port[]): Port[] {
  if (!hasRepeatedName(ports)) return ports;
  const taken = new Set(ports.map((port) => port.name));
  const seen = new Set<string>();
  return ports.map((port) => {
    if (!seen.has(port.name)) {
      seen.add(port.name);
      return port;
    }
    const name = nextFreeName(taken, port.name === "" ? "Port " : port.name + " ", 2);
    taken.add(name);
    return { ...port, name };
  });
}

// Port lists are short: comparing pairs avoids a set per list on every load.
const pairwiseLimit = 16;

function hasRepeatedName(ports: readonly Port[]): boolean {
  const count = ports.length;
  if (count > pairwiseLimit) return new Set(ports.map((port) => port.name)).size !== count;
  for (let left = 1; left < count; left += 1) {
    const name = ports[left].name;
    for (let right = 0; right < left; right += 1) if (ports[right].name === name) return true;
  }
  return false;
}

/** The fixed port pair of comments and dots; none for other kinds. */
export function fixedPortsOf(kind: NodeKind): { input: Port; output: Port } | undefined {
  return kind === "comment" || kind === "dot" ? fixedPorts[kind] : undefined;
}

/** Whether ports can be added, renamed and retyped on this kind. */
export function hasEditablePorts(kind: NodeKind): boolean {
  return kind === "io" || kind === "image" || kind === "table";
}

/** Whether the in=out mode is available: editable ports, no interface node, not packed. */
export function supportsInEqualsOut(data: Pick<TaskNodeData, "kind" | "boundary" | "subgraph">): boolean {
  return hasEditablePorts(data.kind) && data.boundary === undefined && data.subgraph === undefined;
}
