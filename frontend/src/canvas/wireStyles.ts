// What the five arrow styles look like: their lanes and heads, the lane
// geometry of a wire, marker ids, and the one-line text of a wire.
import { getBezierPath, type Position } from "@xyflow/react";
import { nodeTitle, shownText, type ArrowStyle, type Port, type PortType } from "../document";

export interface WireLane {
  start?: boolean;
  end?: boolean;
  offset?: number;
}

export interface ArrowStyleInfo {
  /** Chinese source text of the style's name. */
  label: string;
  lanes: readonly WireLane[];
}

export const arrowStyles: Readonly<Record<ArrowStyle, ArrowStyleInfo>> = {
  none: { label: "无箭头", lanes: [{}] },
  forward: { label: "正向单箭头", lanes: [{ end: true }] },
  reverse: { label: "反向单箭头", lanes: [{ start: true }] },
  both: { label: "单线双向", lanes: [{ start: true, end: true }] },
  parallel: {
    label: "平行双向",
    lanes: [
      { end: true, offset: -1 },
      { start: true, offset: 1 },
    ],
  },
};

export const arrowSymbols: Readonly<Record<ArrowStyle, string>> = {
  none: "-",
  forward: "→",
  reverse: "←",
  both: "↔",
  parallel: "⇌",
};

/** The order of every arrow-style menu and picker. */
export const arrowStyleOptions: readonly ArrowStyle[] = ["none", "reverse", "forward", "both", "parallel"];

export const wireLaneOffset = 5.5;
export const arrowIconScale = 0.72;
/** How far the head of a wire ending at a Dot stops before the Dot's socket. */
export const dotMarkerShift = 5;

export function wireMarkerId(prefix: string, type: PortType): string {
  return `${prefix}-${type}`;
}

export function markerReference(markerId: string, atDot: boolean): string {
  return `url(#${markerId}${atDot ? "-dot" : ""})`;
}

export interface WireGeometry {
  sourceX: number;
  sourceY: number;
  sourcePosition: Position;
  targetX: number;
  targetY: number;
  targetPosition: Position;
}

export interface LanePath {
  path: string;
  start: boolean;
  end: boolean;
}

/** A lane's ends: where its curve starts and ends, and its arrow heads. */
export interface LaneEnds {
  sourceX: number;
  sourceY: number;
  targetX: number;
  targetY: number;
  start: boolean;
  end: boolean;
}

/**
 * The ends of each lane of the style, in table order: a "parallel" wire's
 * lanes lie 5.5 units either side of the line between its ends, each end
 * moved only outward of the node it leaves or enters.
 */
export function laneEnds(style: ArrowStyle, geometry: Pick<WireGeometry, "sourceX" | "sourceY" | "targetX" | "targetY">): LaneEnds[] {
  const { sourceX, sourceY, targetX, targetY } = geometry;
  const dx = targetX - sourceX;
  const dy = targetY - sourceY;
  const len = Math.sqrt(dx * dx + dy * dy);
  const sign = dx < 0 ? -1 : 1;
  const nx = len > 0 ? (-dy * sign * wireLaneOffset) / len : 0;
  const ny = len > 0 ? (Math.abs(dx) * wireLaneOffset) / len : wireLaneOffset;
  return (arrowStyles[style] ?? arrowStyles.forward).lanes.map((lane) => {
    const offset = lane.offset ?? 0;
    const ex = offset * nx;
    const ey = offset * ny;
    let sx = sourceX + Math.max(0, ex);
    let tx = targetX + Math.min(0, ex);
    if (Math.abs(sx - tx) < 0.5) {
      sx += 0.5;
      tx -= 0.5;
    }
    return { sourceX: sx, sourceY: sourceY + ey, targetX: tx, targetY: targetY + ey, start: lane.start === true, end: lane.end === true };
  });
}

/** One bezier path per lane of the style, shifted sideways for parallel lanes. */
export function wireLanePaths(style: ArrowStyle, geometry: WireGeometry): LanePath[] {
  return laneEnds(style, geometry).map((lane) => {
    const [path] = getBezierPath({
      sourceX: lane.sourceX,
      sourceY: lane.sourceY,
      sourcePosition: geometry.sourcePosition,
      targetX: lane.targetX,
      targetY: lane.targetY,
      targetPosition: geometry.targetPosition,
    });
    return { path, start: lane.start, end: lane.end };
  });
}

/** The ends of a resolved wire as far as its text needs them. */
export interface DescribedWireEnds {
  source: { data: { title: string } };
  target: { data: { title: string } };
  output: Port;
  input: Port;
}

/** "output name ↔ input name", each name falling back to its node's title, a long one cut. */
export function describeWire(ends: DescribedWireEnds, arrow: ArrowStyle): string {
  const from = shownText(ends.output.name === "" ? nodeTitle(ends.source.data) : ends.output.name);
  const to = shownText(ends.input.name === "" ? nodeTitle(ends.target.data) : ends.input.name);
  return `${from} ${arrowSymbols[arrow] ?? arrowSymbols.forward} ${to}`;
}
