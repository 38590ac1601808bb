// Fitting frames around their members. This module knows only node sizes:
// construction uses it, and the grouping operations that build frames use
// both, so imports stay one-way.
import { collapsedFrameSize, defaultFrameSize, framePaddingBottom, framePaddingTop, framePaddingX } from "./constants";
import { nodeSize } from "./sizes";
import type { FrameNode, FramePreview, GraphNode } from "./types";

/** The nodes that name each parent, in list order. */
export function childrenByParent<N extends GraphNode>(nodes: readonly N[]): Map<string, N[]> {
  const children = new Map<string, N[]>();
  for (const node of nodes) {
    if (node.parentId === undefined) continue;
    const list = children.get(node.parentId);
    if (list) list.push(node);
    else children.set(node.parentId, [node]);
  }
  return children;
}

/** Whether two drop boxes of a frame (or their absence) are alike. */
export function samePreview(a: FramePreview | undefined, b: FramePreview | undefined): boolean {
  return a === b || (a !== undefined && b !== undefined && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height);
}

interface Box {
  dx: number;
  dy: number;
  width: number;
  height: number;
}

/**
 * Fits every frame around its members: 24 at the sides and bottom, 46 above;
 * an empty automatic frame is 272 x 146; a manual frame only grows. Frames
 * are visited from the end of the list, so members are fitted before their
 * parents (the list holds parents first). Members move against their frame's
 * shift and keep their absolute positions. In preview mode only `preview` is
 * written. Returns the very same list when no node changes.
 */
export function fitFrames<N extends GraphNode>(nodes: readonly N[], preview: boolean | { preview?: boolean } = false): N[] {
  const isPreview = typeof preview === "object" && preview !== null ? preview.preview === true : preview === true;
  // Members by the positions they have in the list; a list without frames has nothing to fit.
  const children = new Map<string, number[]>();
  let frames = 0;
  nodes.forEach((node, index) => {
    if (node.type === "frame") frames += 1;
    if (node.parentId === undefined) return;
    const list = children.get(node.parentId);
    if (list) list.push(index);
    else children.set(node.parentId, [index]);
  });
  if (frames === 0) return nodes as N[];
  const boxes = new Map<string, Box>();
  let result: N[] | undefined;
  const latest = (index: number): N => (result ?? nodes)[index];
  const replace = (index: number, node: N): void => {
    result ??= nodes.slice();
    result[index] = node;
  };

  for (let index = nodes.length - 1; index >= 0; index -= 1) {
    const frame = nodes[index];
    if (frame.type !== "frame") continue;
    const members = children.get(frame.id) ?? [];
    const manual = frame.data.manualSize;
    let box: Box = manual
      ? { dx: 0, dy: 0, width: frame.width, height: frame.height }
      : { dx: 0, dy: 0, width: defaultFrameSize.width, height: defaultFrameSize.height };
    if (members.length > 0) {
      let left = Infinity;
      let top = Infinity;
      let right = -Infinity;
      let bottom = -Infinity;
      for (const memberIndex of members) {
        const member = nodes[memberIndex];
        let x = member.position.x;
        let y = member.position.y;
        let { width, height } = nodeSize(member);
        const fitted = member.type === "frame" ? boxes.get(member.id) : undefined;
        if (fitted && member.type === "frame") {
          const collapsed = member.data.collapsed;
          if (!(isPreview && collapsed)) {
            x += fitted.dx;
            y += fitted.dy;
          }
          width = collapsed ? collapsedFrameSize.width : fitted.width;
          height = collapsed ? collapsedFrameSize.height : fitted.height;
        }
        left = Math.min(left, x);
        top = Math.min(top, y);
        right = Math.max(right, x + width);
        bottom = Math.max(bottom, y + height);
      }
      left -= framePaddingX;
      top -= framePaddingTop;
      right += framePaddingX;
      bottom += framePaddingBottom;
      if (manual) {
        const dx = Math.min(0, left);
        const dy = Math.min(0, top);
        box = { dx, dy, width: Math.max(frame.width, right) - dx, height: Math.max(frame.height, bottom) - dy };
      } else {
        box = { dx: left, dy: top, width: right - left, height: bottom - top };
      }
    }
    const changed = box.dx !== 0 || box.dy !== 0 || box.width !== frame.width || box.height !== frame.height;
    if (changed) boxes.set(frame.id, box);

    if (isPreview) {
      const wanted: FramePreview | undefined = changed ? { x: box.dx, y: box.dy, width: box.width, height: box.height } : undefined;
      if (!samePreview(frame.preview, wanted)) {
        const current = latest(index) as FrameNode;
        const { preview: _old, ...rest } = current;
        replace(index, (wanted ? { ...rest, preview: wanted } : rest) as N);
      }
      continue;
    }

    if (!changed && frame.preview === undefined) continue;
    const { preview: _dropped, ...rest } = latest(index) as FrameNode;
    replace(index, {
      ...rest,
      position: { x: frame.position.x + box.dx, y: frame.position.y + box.dy },
      width: box.width,
      height: box.height,
    } as N);
    if (box.dx === 0 && box.dy === 0) continue;
    for (const memberIndex of members) {
      const current = latest(memberIndex);
      replace(memberIndex, { ...current, position: { x: current.position.x - box.dx, y: current.position.y - box.dy } });
    }
  }
  return result ?? (nodes as N[]);
}
