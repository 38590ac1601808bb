// The alignment and spacing guides of a running drag, drawn in flow
// coordinates inside React Flow's viewport layer.
import { memo } from "react";
import { createPortal } from "react-dom";
import { useStore, type ReactFlowState } from "@xyflow/react";
import type { DragGuides, SnapAxis } from "./snapping";

type Point = readonly [number, number];

function point(axis: SnapAxis, p: number, q: number): Point {
  return axis === "x" ? [p, q] : [q, p];
}

/** A straight path from (p1, q1) to (p2, q2) along the axis; q2 defaults to q1. */
export function guideLine(axis: SnapAxis, p1: number, p2: number, q1: number, q2: number = q1): string {
  const [x1, y1] = point(axis, p1, q1);
  const [x2, y2] = point(axis, p2, q2);
  return `M ${x1} ${y1} L ${x2} ${y2}`;
}

const zoomOf = (state: { transform: [number, number, number] }): number => state.transform[2];
const rootOf = (state: ReactFlowState): HTMLDivElement | null => state.domNode;

// React Flow's viewport layer of each flow root, looked up once: a lookup on
// every store change (what the library's portal does) walks the whole canvas.
const viewportLayers = new WeakMap<Element, Element>();

function viewportLayer(root: Element | null): Element | null {
  if (!root) return null;
  const known = viewportLayers.get(root);
  if (known && known.isConnected && root.contains(known)) return known;
  const found = root.querySelector(".react-flow__viewport-portal");
  if (found) viewportLayers.set(root, found);
  return found;
}

function DragGuidesOverlayView({ guides }: { guides: DragGuides }) {
  const z = useStore(zoomOf);
  const layer = viewportLayer(useStore(rootOf));
  if (!layer) return null;
  const dash = `${3 / z} ${3 / z}`;
  return createPortal(
    <svg className="drag-guides" width={1} height={1} aria-hidden="true" strokeWidth={1.25 / z}>
      {guides.alignment.map((guide, index) => (
        <path
          key={`a${index}`}
          className="drag-alignment-guide"
          data-axis={guide.axis}
          data-anchor={guide.anchor}
          d={guideLine(guide.axis, guide.from - 4 / z, guide.to + 4 / z, guide.at)}
        />
      ))}
      {guides.spacing.map((guide, index) => {
        const w = Math.max(guide.fromEdge, guide.toEdge) + 10 / z;
        const tick = 3 / z;
        return (
          <g key={`s${index}`} className="drag-spacing-guide" data-axis={guide.axis}>
            <path
              className="drag-spacing-projection"
              strokeDasharray={dash}
              d={`${guideLine(guide.axis, guide.from, guide.from, guide.fromEdge, w)} ${guideLine(guide.axis, guide.to, guide.to, guide.toEdge, w)}`}
            />
            <path strokeDasharray={dash} d={guideLine(guide.axis, guide.from, guide.to, w)} />
            <path
              d={`${guideLine(guide.axis, guide.from, guide.from, w - tick, w + tick)} ${guideLine(guide.axis, guide.to, guide.to, w - tick, w + tick)}`}
            />
          </g>
        );
      })}
    </svg>,
    layer,
  );
}

export const DragGuidesOverlay = memo(DragGuidesOverlayView);
