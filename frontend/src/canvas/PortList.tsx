// One side's column of port rows: sockets, names that can be renamed in
// place, and reordering by dragging a name or with Alt and an arrow key.
import { memo, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { shownText, type Port } from "../document";
import { translate } from "../shell/i18n";
import type { PortDirection } from "./cardData";
import { joinPieces } from "./composeLabel";
import { PortSocket } from "./PortSocket";
import { InlineEdit } from "./widgets";

/** Screen pixels a press must travel before a port drag shows. */
export const portDragThreshold = 4;

export interface PortListProps {
  ports: Port[];
  direction: PortDirection;
  reorder: (direction: PortDirection, portId: string, toIndex: number) => void;
  rename: (direction: PortDirection, portId: string, name: string) => void;
  hideNames: boolean;
}

interface PortDrag {
  portId: string;
  pointerId: number;
  startY: number;
  rowHeight: number;
  from: number;
  to: number;
  shown: boolean;
}

/** The index a dragged row lands on: halves round upward, clamped to the list. */
export function dropIndex(from: number, dy: number, rowHeight: number, count: number): number {
  return Math.max(0, Math.min(count - 1, Math.round(from + dy / rowHeight)));
}

function PortListView({ ports, direction, reorder, rename, hideNames }: PortListProps) {
  const [editing, setEditing] = useState<string | undefined>(undefined);
  const [shownDrag, setShownDrag] = useState<{ from: number; to: number } | undefined>(undefined);
  const drag = useRef<PortDrag | undefined>(undefined);
  const count = ports.length;

  const endDrag = () => {
    drag.current = undefined;
    setShownDrag(undefined);
  };

  const onPointerDown = (event: PointerEvent<HTMLButtonElement>, port: Port, index: number) => {
    if (event.button !== 0 || count < 2 || drag.current) return;
    const rowHeight = event.currentTarget.getBoundingClientRect().height;
    if (rowHeight === 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { portId: port.id, pointerId: event.pointerId, startY: event.clientY, rowHeight, from: index, to: index, shown: false };
  };

  const onPointerMove = (event: PointerEvent<HTMLButtonElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    const dy = event.clientY - current.startY;
    if (!current.shown && Math.abs(dy) < portDragThreshold) return;
    current.shown = true;
    current.to = dropIndex(current.from, dy, current.rowHeight, count);
    setShownDrag((previous) =>
      previous && previous.from === current.from && previous.to === current.to ? previous : { from: current.from, to: current.to },
    );
  };

  const onPointerUp = (event: PointerEvent<HTMLButtonElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    endDrag();
    if (current.to !== current.from) reorder(direction, current.portId, current.to);
  };

  const onPointerCancel = (event: PointerEvent<HTMLButtonElement>) => {
    if (drag.current?.pointerId === event.pointerId) endDrag();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, port: Port, index: number) => {
    if (!event.altKey || (event.key !== "ArrowUp" && event.key !== "ArrowDown")) return;
    event.preventDefault();
    event.stopPropagation();
    reorder(direction, port.id, event.key === "ArrowUp" ? index - 1 : index + 1);
  };

  const sideLabel = joinPieces([translate("调整"), translate(direction === "inputs" ? "输入端口" : "输出端口"), translate("顺序：")]);

  return (
    <div className={`port-column ${direction}`}>
      {ports.map((port, index) => {
        let rowClass = "port-row";
        if (shownDrag) {
          if (index === shownDrag.from) rowClass += " reorder-source";
          else if (index === shownDrag.to) rowClass += shownDrag.from < shownDrag.to ? " reorder-after" : " reorder-before";
        }
        const text = port.name === "" ? translate("未命名端口") : shownText(port.name);
        const title =
          `${text} · ${port.type}${translate(" · 双击改名")}` + (count > 1 ? translate(" · 拖动排序") : "");
        return (
          <div key={port.id} className={rowClass}>
            <PortSocket port={port} direction={direction} collapsed={false} />
            {!hideNames &&
              (editing === port.id ? (
                <InlineEdit
                  className="inline-port"
                  label={translate("编辑端口名称")}
                  value={port.name}
                  onCommit={(name: string) => rename(direction, port.id, name)}
                  onClose={() => setEditing(undefined)}
                />
              ) : (
                <button
                  type="button"
                  className="port-label nodrag nopan"
                  title={title}
                  aria-label={joinPieces([sideLabel, text])}
                  onDoubleClick={(event) => {
                    event.stopPropagation();
                    endDrag();
                    setEditing(port.id);
                  }}
                  onPointerDown={(event) => onPointerDown(event, port, index)}
                  onPointerMove={onPointerMove}
                  onPointerUp={onPointerUp}
                  onPointerCancel={onPointerCancel}
                  onLostPointerCapture={onPointerCancel}
                  onKeyDown={(event) => onKeyDown(event, port, index)}
                >
                  {text}
                </button>
              ))}
          </div>
        );
      })}
    </div>
  );
}

export const PortList = memo(PortListView);
