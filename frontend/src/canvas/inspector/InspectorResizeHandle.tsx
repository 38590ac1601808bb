// The band on the inspector's left edge that sets the column's width, by
// pointer drag or with the arrow keys.
import { useCallback, useEffect, useRef, useState } from "react";
import { translate } from "../../shell/i18n";
import { inspectorKeyStep, inspectorMinWidth, setPreferredInspectorWidth } from "./inspectorWidth";

interface Measure {
  width: number;
  max: number;
}

interface Drag {
  pointer: number;
  startX: number;
  startWidth: number;
}

export function InspectorResizeHandle({ panelId }: { panelId: string }) {
  const handle = useRef<HTMLDivElement | null>(null);
  const [measure, setMeasure] = useState<Measure | null>(null);
  const drag = useRef<Drag | null>(null);

  // The panel is the handle's parent, the workspace the panel's parent.
  const measureNow = useCallback(() => {
    const panel = handle.current?.parentElement;
    const workspace = panel?.parentElement;
    if (!panel || !workspace) return;
    const width = panel.getBoundingClientRect().width;
    const max = Math.floor(workspace.clientWidth / 2);
    setMeasure((old) => (old && old.width === width && old.max === max ? old : { width, max }));
  }, []);

  useEffect(() => {
    const panel = handle.current?.parentElement;
    const workspace = panel?.parentElement;
    if (!panel || !workspace) return;
    measureNow();
    const observer = new ResizeObserver(measureNow);
    observer.observe(panel);
    observer.observe(workspace);
    return () => observer.disconnect();
  }, [measureNow]);

  // The new width is measured at once, so that quick key repeats build on it.
  const setWidth = (width: number) => {
    const workspace = handle.current?.parentElement?.parentElement;
    if (!workspace) return;
    setPreferredInspectorWidth(workspace, width);
    measureNow();
  };

  const label = translate("调整属性面板宽度");
  return (
    <div
      ref={handle}
      className="inspector-resize"
      role="separator"
      aria-orientation="vertical"
      tabIndex={0}
      aria-controls={panelId}
      aria-label={label}
      title={label}
      aria-valuemin={inspectorMinWidth}
      aria-valuemax={measure?.max}
      aria-valuenow={measure?.width}
      onPointerDown={(event) => {
        if (event.button !== 0 || drag.current || !measure) return;
        event.preventDefault();
        event.currentTarget.focus();
        event.currentTarget.setPointerCapture(event.pointerId);
        drag.current = { pointer: event.pointerId, startX: event.clientX, startWidth: measure.width };
      }}
      onPointerMove={(event) => {
        const current = drag.current;
        if (!current || current.pointer !== event.pointerId) return;
        setWidth(current.startWidth + (current.startX - event.clientX));
      }}
      onLostPointerCapture={(event) => {
        if (drag.current?.pointer === event.pointerId) drag.current = null;
      }}
      onKeyDown={(event) => {
        if (!measure || (event.key !== "ArrowLeft" && event.key !== "ArrowRight")) return;
        event.preventDefault();
        event.stopPropagation();
        setWidth(measure.width + (event.key === "ArrowLeft" ? inspectorKeyStep : -inspectorKeyStep));
      }}
    />
  );
}
