// The edge type "wire": one drawn path per lane of the wire's arrow style,
// with arrow heads in the colour of the output's type.
import { memo } from "react";
import { BaseEdge, type Edge, type EdgeProps } from "@xyflow/react";
import type { ArrowStyle } from "../document";
import { markerReference, wireLanePaths } from "./wireStyles";

export interface WireEdgeData extends Record<string, unknown> {
  arrow: ArrowStyle;
  /** The marker id of the output type for this canvas. */
  marker: string;
  dotSource: boolean;
  dotTarget: boolean;
}

export type WireEdgeType = Edge<WireEdgeData, "wire">;

function WireEdgeView({
  id,
  data,
  style,
  interactionWidth,
  sourceX,
  sourceY,
  sourcePosition,
  targetX,
  targetY,
  targetPosition,
}: EdgeProps<WireEdgeType>) {
  if (!data) return null;
  const lanes = wireLanePaths(data.arrow, { sourceX, sourceY, sourcePosition, targetX, targetY, targetPosition });
  return (
    <>
      {lanes.map((lane, index) => (
        <BaseEdge
          key={index}
          id={index === 0 ? id : undefined}
          path={lane.path}
          style={style}
          interactionWidth={interactionWidth}
          markerStart={lane.start ? markerReference(data.marker, data.dotSource) : undefined}
          markerEnd={lane.end ? markerReference(data.marker, data.dotTarget) : undefined}
        />
      ))}
    </>
  );
}

export const WireEdge = memo(WireEdgeView);
