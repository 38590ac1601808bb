// The arrow-head markers of wires and the small arrow-style icon.
import { memo } from "react";
import { portTypeColors, portTypes, type ArrowStyle } from "../document";
import { usePlainId } from "./plainId";
import { arrowIconScale, arrowStyles, dotMarkerShift, wireLaneOffset, wireMarkerId } from "./wireStyles";

export interface WireMarkerProps {
  id: string;
  color: string;
  scale?: number;
  shift?: number;
}

/** A chevron whose tip is the marker's origin; turned round at a lane's start. */
export function WireMarker({ id, color, scale = 1, shift = 0 }: WireMarkerProps) {
  return (
    <marker
      id={id}
      viewBox="-9 -9 11 18"
      refX={shift}
      refY={0}
      orient="auto-start-reverse"
      markerUnits="userSpaceOnUse"
      markerWidth={11 * scale}
      markerHeight={18 * scale}
    >
      <path
        d="M -6.5,-6.5 L 0,0 L -6.5,6.5 M -5,0 H 0"
        fill="none"
        stroke={color}
        strokeWidth={2.6}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </marker>
  );
}

/** The markers of one canvas: per port type the plain head and the one that stops short of a Dot. */
function WireMarkerDefsView({ prefix }: { prefix: string }) {
  return (
    <svg className="wire-markers" width={0} height={0} aria-hidden="true">
      <defs>
        {portTypes.map((type) => (
          <g key={type}>
            <WireMarker id={wireMarkerId(prefix, type)} color={portTypeColors[type]} />
            <WireMarker id={`${wireMarkerId(prefix, type)}-dot`} color={portTypeColors[type]} shift={dotMarkerShift} />
          </g>
        ))}
      </defs>
    </svg>
  );
}

export const WireMarkerDefs = memo(WireMarkerDefsView);

function ArrowIconView({ arrow }: { arrow: ArrowStyle }) {
  const markerId = usePlainId("arrow-icon");
  const lanes = (arrowStyles[arrow] ?? arrowStyles.forward).lanes;
  const reference = `url(#${markerId})`;
  return (
    <svg className="arrow-icon" width={40} height={22} viewBox="0 0 40 22" aria-hidden="true" focusable="false">
      {arrow !== "none" && (
        <defs>
          <WireMarker id={markerId} color="currentColor" scale={arrowIconScale} />
        </defs>
      )}
      {lanes.map((lane, index) => {
        const y = 11 + (lane.offset ?? 0) * wireLaneOffset * arrowIconScale;
        return (
          <path
            key={index}
            d={`M 4 ${y} L 36 ${y}`}
            fill="none"
            stroke="currentColor"
            strokeWidth={1.8}
            markerStart={lane.start ? reference : undefined}
            markerEnd={lane.end ? reference : undefined}
          />
        );
      })}
    </svg>
  );
}

export const ArrowIcon = memo(ArrowIconView);
