// The zoom controls at the bottom left: zoom out, the zoom value (reset to
// 100 %), zoom in, focus selection and fit all.
import { memo, useContext } from "react";
import { Panel, getViewportForBounds, useReactFlow, useStore, useStoreApi, type Viewport } from "@xyflow/react";
import { getInternalNodesBounds, type InternalNodeBase } from "@xyflow/system";
import { Crosshair, Focus, Minus, Plus } from "lucide-react";
import { translate } from "../shell/i18n";
import { CardCullingContext } from "./sketchCard";
import { IconButton } from "./widgets";

export const fitViewOptions = { padding: 0.16, maxZoom: 1.04 } as const;

const zoomOf = (state: { transform: [number, number, number] }): number => state.transform[2];

interface FitState {
  nodeLookup: ReadonlyMap<string, InternalNodeBase>;
  width: number;
  height: number;
  minZoom: number;
}

/**
 * The view that fits every shown node React Flow has measured (as React
 * Flow's own fit counts them); undefined when there is none or the pane has
 * no size yet.
 */
export function fittedView({ nodeLookup, width, height, minZoom }: FitState): Viewport | undefined {
  if (width === 0 || height === 0) return undefined;
  const shown = new Map<string, InternalNodeBase>();
  nodeLookup.forEach((node) => {
    if (node.measured.width && node.measured.height && !node.hidden) shown.set(node.id, node);
  });
  if (shown.size === 0) return undefined;
  const bounds = getInternalNodesBounds(shown);
  return getViewportForBounds(bounds, width, height, minZoom, fitViewOptions.maxZoom, fitViewOptions.padding);
}

function ViewControlsView({ canFocusSelection, onFocusSelection }: { canFocusSelection: boolean; onFocusSelection: () => void }) {
  const zoom = useStore(zoomOf);
  const flow = useReactFlow();
  const store = useStoreApi();
  const culling = useContext(CardCullingContext);
  return (
    <Panel position="bottom-left" className="view-controls" aria-label={translate("画布缩放")}>
      <IconButton icon={Minus} label={translate("缩小画布")} onClick={() => void flow.zoomOut({ duration: 120 })} />
      <button
        type="button"
        className="zoom-value"
        aria-label={translate("重置为 100% 缩放")}
        title={translate("重置为 100% 缩放")}
        onClick={() => void flow.zoomTo(1, { duration: 120 })}
      >
        {`${Math.round(zoom * 100)}%`}
      </button>
      <IconButton icon={Plus} label={translate("放大画布")} onClick={() => void flow.zoomIn({ duration: 120 })} />
      <IconButton
        icon={Focus}
        className="focus-selection"
        label={translate("聚焦选中对象")}
        title={translate("聚焦选中对象 (F)")}
        aria-keyshortcuts="F"
        disabled={!canFocusSelection}
        onClick={onFocusSelection}
      />
      <IconButton
        icon={Crosshair}
        className="fit-view"
        label={translate("查看全部节点")}
        onClick={() => {
          // Straight to the fitted view: a smooth zoom would zoom out past it
          // on the way (to travel far), showing, and building, the whole graph.
          // The view starts moving at once: React Flow's own fit waits a frame
          // and hands every node to its store again first.
          // On a graph whose cards are shapes at the fitted zoom they become
          // shapes at once, so the frames on the way build no card.
          const fitted = fittedView(store.getState() as unknown as FitState);
          if (fitted) {
            culling.headFor(fitted.zoom);
            void flow.setViewport(fitted, { duration: 200, interpolate: "linear" });
          } else if (flow.getNodes().length > 0) void flow.fitView({ ...fitViewOptions, duration: 200, interpolate: "linear" });
          else void flow.setViewport({ x: 0, y: 0, zoom: 1 }, { duration: 200 });
        }}
      />
    </Panel>
  );
}

export const ViewControls = memo(ViewControlsView);
