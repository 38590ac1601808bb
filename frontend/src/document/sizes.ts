// The sizes of nodes on the canvas, and the titles shown for untitled ones.
import {
  collapsedFrameSize,
  defaultCommentSize,
  defaultImageSize,
  defaultTableSize,
  dotSize,
  nodeHeaderHeight,
  nodeWidth,
  portListPadding,
  portRowHeight,
} from "./constants";
import { translate } from "../shell/i18n/language";
import type { FrameData, GraphNode, NodeDefinition, Size, TaskNode, TaskNodeData } from "./types";

export function ioNodeHeight(data: Pick<TaskNodeData, "collapsed" | "inputs" | "outputs">): number {
  if (data.collapsed) return nodeHeaderHeight;
  return nodeHeaderHeight + portListPadding + portRowHeight * Math.max(1, data.inputs.length, data.outputs.length);
}

export function nodeSize(node: GraphNode): Size {
  if (node.type === "frame") {
    return node.data.collapsed ? { ...collapsedFrameSize } : { width: node.width, height: node.height };
  }
  const data = node.data;
  let stored: Size;
  switch (data.kind) {
    case "dot":
      return { width: dotSize, height: dotSize };
    case "table":
      stored = data.tableSize ?? defaultTableSize;
      break;
    case "image":
      stored = data.imageSize ?? defaultImageSize;
      break;
    case "comment":
      stored = data.commentSize ?? defaultCommentSize;
      break;
    default:
      return { width: nodeWidth, height: ioNodeHeight(data) };
  }
  return { width: stored.width, height: data.collapsed ? nodeHeaderHeight : stored.height };
}

export type DotNode = TaskNode & { data: { kind: "dot" } };

export function isDot(node: GraphNode | undefined): node is DotNode {
  return node !== undefined && node.type === "task" && node.data.kind === "dot";
}

export function nodeTitle(data: Pick<NodeDefinition, "title">): string {
  return data.title === "" ? translate("未命名节点") : data.title;
}

export function frameTitle(data: Pick<FrameData, "title">): string {
  return data.title === "" ? translate("未命名分组") : data.title;
}
