// The line drawn while a new wire is dragged: the new-wire arrow style, drawn
// from the output end to the input end, ending where a finished wire would.
import type { ConnectionLineComponent, ConnectionLineComponentProps, InternalNode } from "@xyflow/react";
import type { ArrowStyle } from "../document";
import { markerReference, wireLanePaths, wireMarkerId } from "./wireStyles";

const isDotNode = (node: InternalNode | null | undefined): boolean => (node?.data as { kind?: string } | undefined)?.kind === "dot";

/** The connection-line component for the given new-wire style and marker prefix. */
export function createWireConnectionLine(arrow: ArrowStyle, prefix: string): ConnectionLineComponent {
  const marker = wireMarkerId(prefix, "list");
  function WireConnectionLine(props: ConnectionLineComponentProps) {
    const { fromHandle, fromNode, fromPosition, toPosition, connectionStatus, connectionLineStyle } = props;
    const fromIsInput = fromHandle.type === "target";
    const toHandle = connectionStatus === "valid" ? props.toHandle : null;
    const fromX = props.fromX + (fromIsInput ? -1 : 1) * ((fromHandle.width ?? 0) / 2);
    let toX = props.toX;
    if (toHandle) toX += (toHandle.type === "source" ? 1 : -1) * ((toHandle.width ?? 0) / 2);
    const fromEnd = { x: fromX, y: props.fromY, position: fromPosition, dot: isDotNode(fromNode) };
    const toEnd = { x: toX, y: props.toY, position: toPosition, dot: toHandle ? isDotNode(props.toNode) : false };
    const [source, target] = fromIsInput ? [toEnd, fromEnd] : [fromEnd, toEnd];
    const lanes = wireLanePaths(arrow, {
      sourceX: source.x,
      sourceY: source.y,
      sourcePosition: source.position,
      targetX: target.x,
      targetY: target.y,
      targetPosition: target.position,
    });
    return (
      <g>
        {lanes.map((lane, index) => (
          <path
            key={index}
            className="react-flow__connection-path"
            d={lane.path}
            fill="none"
            style={connectionLineStyle}
            markerStart={lane.start ? markerReference(marker, source.dot) : undefined}
            markerEnd={lane.end ? markerReference(marker, target.dot) : undefined}
          />
        ))}
      </g>
    );
  }
  return WireConnectionLine;
}
