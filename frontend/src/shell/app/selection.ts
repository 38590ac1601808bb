// What is selected on the shown canvas and which commands that allows.
import { packableNodes, type Graph, type GraphNode, type Wire } from "../../document";

export interface SelectionFacts {
  nodes: GraphNode[];
  wires: Wire[];
  /** More than one selected task node. */
  canAlign: boolean;
  /** At least one selected node or wire. */
  canFocus: boolean;
  /** A selected wire, group, or task node that is not an interface node. */
  canDelete: boolean;
  /** A selected group, or task node that is not an interface node. */
  canCopy: boolean;
  /** At least two task nodes can be packed. */
  canPack: boolean;
}

export function selectionFacts(graph: Graph): SelectionFacts {
  const nodes: GraphNode[] = [];
  for (const node of graph.nodes) if (node.selected) nodes.push(node);
  const wires: Wire[] = [];
  for (const wire of graph.edges) if (wire.selected) wires.push(wire);
  let tasks = 0;
  let copyable = false;
  for (const node of nodes) {
    if (node.type === "task") tasks += 1;
    if (node.type === "frame" || node.data.boundary === undefined) copyable = true;
  }
  return {
    nodes,
    wires,
    canAlign: tasks > 1,
    canFocus: nodes.length > 0 || wires.length > 0,
    canDelete: wires.length > 0 || copyable,
    canCopy: copyable,
    // Packing takes selected task nodes and the members of selected groups: with nothing selected there is nothing to look for.
    canPack: nodes.length > 0 && packableNodes(graph.nodes).length >= 2,
  };
}
