// The drop boxes of the frames around the nodes of a drag that holds its
// steps while the cards are drawn as cards (shapeDrag.ts): what `fitFrames`
// in preview mode gives those frames with the held positions, worked out
// over those frames and what lies inside them alone, so a step costs the
// frames it reaches, not the whole graph.
import { childrenByParent, fitFrames, nodesById, type FramePreview, type GraphNode } from "../document";

export interface PreviewScope {
  byId: Map<string, GraphNode>;
  order: Map<string, number>;
  children: Map<string, GraphNode[]>;
}

/** What the previews of one drag are worked out from: the document's nodes at its start. */
export function previewScope(nodes: readonly GraphNode[]): PreviewScope {
  return {
    byId: nodesById(nodes),
    order: new Map(nodes.map((node, index) => [node.id, index])),
    children: childrenByParent(nodes),
  };
}

/**
 * The preview of every frame that holds one of the moved nodes, at any
 * depth, with the nodes at their `held` positions (relative to their
 * parents): undefined for a frame whose box would not change.
 */
export function heldPreviews(scope: PreviewScope, held: ReadonlyMap<string, { x: number; y: number }>): Map<string, FramePreview | undefined> {
  const around = new Set<string>();
  for (const id of held.keys()) {
    const seen = new Set<string>();
    for (let parent = scope.byId.get(id)?.parentId; parent !== undefined && !seen.has(parent); parent = scope.byId.get(parent)?.parentId) {
      seen.add(parent);
      around.add(parent);
    }
  }
  const previews = new Map<string, FramePreview | undefined>();
  if (around.size === 0) return previews;
  // The frames around, their members, and everything inside a member frame (its box is fitted too).
  const taken = new Set<string>();
  const take = (node: GraphNode) => {
    if (taken.has(node.id)) return;
    taken.add(node.id);
    if (around.has(node.id)) return;
    for (const member of scope.children.get(node.id) ?? []) take(member);
  };
  for (const id of around) {
    taken.add(id);
    for (const member of scope.children.get(id) ?? []) take(member);
  }
  const list = [...taken]
    .map((id) => scope.byId.get(id)!)
    .sort((a, b) => scope.order.get(a.id)! - scope.order.get(b.id)!)
    .map((node) => {
      const position = held.get(node.id);
      return position ? ({ ...node, position } as GraphNode) : node;
    });
  for (const node of fitFrames(list, { preview: true })) {
    if (node.type === "frame" && around.has(node.id)) previews.set(node.id, node.preview);
  }
  return previews;
}
