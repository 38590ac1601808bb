// The grid of a table node: a scrolled, virtualised view of the cells with
// in-place cell editing and resizable rows and columns.
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useStoreApi } from "@xyflow/react";
import { resizeTableLine, setTableCell, shownText, tableLineSizes, type TableAxis, type TableModel } from "../document";
import { translate } from "../shell/i18n";
import { prefixSums, visibleTrackRange } from "./tableTracks";
import { watchTableViewSize } from "./tableViewSizes";
import { InlineEdit } from "./widgets";

export interface TableGridProps {
  table: TableModel;
  label: string;
  selected: boolean;
  onChange: (change: (table: TableModel) => TableModel) => void;
}

interface TrackDrag {
  axis: TableAxis;
  index: number;
  size: number;
  pointerId: number;
  start: number;
  zoom: number;
}

interface View {
  left: number;
  top: number;
  width: number;
  height: number;
}

const emptyView: View = { left: 0, top: 0, width: 0, height: 0 };

function TableGridView({ table, label, selected, onChange }: TableGridProps) {
  const store = useStoreApi();
  const scroller = useRef<HTMLDivElement | null>(null);
  const [view, setView] = useState<View>(emptyView);
  const [edited, setEdited] = useState<{ row: number; column: number } | undefined>(undefined);
  const drag = useRef<TrackDrag | undefined>(undefined);
  // Re-renders while a track is dragged so the dragged track stays rendered.
  const [, setDragTick] = useState(0);

  const { rows, columns, rowHeights, columnWidths } = table;
  // Offsets follow only the counts and size lists, never the cell texts.
  const columnOffsets = useMemo(
    () => prefixSums(tableLineSizes({ columns, columnWidths } as TableModel, "column")),
    [columns, columnWidths],
  );
  const rowOffsets = useMemo(() => prefixSums(tableLineSizes({ rows, rowHeights } as TableModel, "row")), [rows, rowHeights]);
  const contentWidth = columnOffsets[columnOffsets.length - 1];
  const contentHeight = rowOffsets[rowOffsets.length - 1];

  const measure = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    const next = { left: element.scrollLeft, top: element.scrollTop, width: element.clientWidth, height: element.clientHeight };
    setView((previous) =>
      previous.left === next.left && previous.top === next.top && previous.width === next.width && previous.height === next.height
        ? previous
        : next,
    );
  }, []);

  // The first size arrives from the shared observer after the browser's own
  // layout; reading it while mounting would force a layout for every table.
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    return watchTableViewSize(element, measure);
  }, [measure]);

  // New content sizes can move the scroll position without resizing the view.
  const measuredContent = useRef({ width: contentWidth, height: contentHeight });
  useLayoutEffect(() => {
    const previous = measuredContent.current;
    if (previous.width === contentWidth && previous.height === contentHeight) return;
    measuredContent.current = { width: contentWidth, height: contentHeight };
    measure();
  }, [measure, contentWidth, contentHeight]);

  const dragged = drag.current;
  const visibleRows = visibleTrackRange(rowOffsets, view.top, view.height, edited?.row, dragged?.axis === "row" ? dragged.index : undefined);
  const visibleColumns = visibleTrackRange(
    columnOffsets,
    view.left,
    view.width,
    edited?.column,
    dragged?.axis === "column" ? dragged.index : undefined,
  );

  const onEdgePointerDown = (event: PointerEvent<HTMLDivElement>, axis: TableAxis, index: number) => {
    if (event.button !== 0 || drag.current) return;
    event.preventDefault();
    event.stopPropagation();
    event.currentTarget.setPointerCapture(event.pointerId);
    const offsets = axis === "row" ? rowOffsets : columnOffsets;
    drag.current = {
      axis,
      index,
      size: offsets[index + 1] - offsets[index],
      pointerId: event.pointerId,
      start: axis === "column" ? event.clientX : event.clientY,
      zoom: store.getState().transform[2],
    };
    setDragTick((tick) => tick + 1);
  };

  const onEdgePointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    const position = current.axis === "column" ? event.clientX : event.clientY;
    const size = current.size + (position - current.start) / current.zoom;
    onChange((model) => resizeTableLine(model, current.axis, current.index, size));
  };

  const onEdgePointerEnd = (event: PointerEvent<HTMLDivElement>) => {
    if (drag.current?.pointerId !== event.pointerId) return;
    drag.current = undefined;
    setDragTick((tick) => tick + 1);
  };

  const onEdgeKeyDown = (event: KeyboardEvent<HTMLDivElement>, axis: TableAxis, index: number) => {
    const keys = axis === "column" ? ["ArrowLeft", "ArrowRight"] : ["ArrowUp", "ArrowDown"];
    if (!keys.includes(event.key)) return;
    event.preventDefault();
    event.stopPropagation();
    const step = (event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : -1) * (event.shiftKey ? 8 : 1);
    const offsets = axis === "row" ? rowOffsets : columnOffsets;
    const size = offsets[index + 1] - offsets[index];
    onChange((model) => resizeTableLine(model, axis, index, size + step));
  };

  const onCellKeyDown = (event: KeyboardEvent<HTMLDivElement>, row: number, column: number) => {
    if (event.key !== "Enter" || event.target !== event.currentTarget) return;
    event.preventDefault();
    event.stopPropagation();
    setEdited({ row, column });
  };

  const edgeTabIndex = selected ? 0 : -1;

  return (
    <div className="table-grid nodrag nopan nowheel" tabIndex={0} ref={scroller} onScroll={measure}>
      <div className="table-grid-content" style={{ width: contentWidth, height: contentHeight }}>
        <div className="table-grid-cells" role="table" aria-label={label} aria-rowcount={rows} aria-colcount={columns}>
          {visibleRows.map((row) => (
            <div
              key={row}
              role="row"
              aria-rowindex={row + 1}
              className={row % 2 === 1 ? "table-grid-row striped" : "table-grid-row"}
              style={{ top: rowOffsets[row], height: rowOffsets[row + 1] - rowOffsets[row] }}
            >
              {visibleColumns.map((column) => {
                const text = table.cells[row]?.[column] ?? "";
                const cellLabel = translate("第 {0} 行第 {1} 列", row + 1, column + 1);
                const isEdited = edited?.row === row && edited.column === column;
                return (
                  <div
                    key={column}
                    role="cell"
                    aria-colindex={column + 1}
                    className="table-grid-cell"
                    aria-label={cellLabel}
                    title={text === "" ? undefined : shownText(text)}
                    tabIndex={-1}
                    style={{ left: columnOffsets[column], width: columnOffsets[column + 1] - columnOffsets[column] }}
                    onDoubleClick={(event) => {
                      event.stopPropagation();
                      setEdited({ row, column });
                    }}
                    onKeyDown={(event) => onCellKeyDown(event, row, column)}
                  >
                    <div className="table-cell-content">
                      {isEdited ? (
                        <InlineEdit
                          className="inline-table-cell"
                          label={translate("编辑{0}", cellLabel)}
                          value={text}
                          multiline={text.includes("\n")}
                          onCommit={(value: string) => onChange((model) => setTableCell(model, row, column, value))}
                          onClose={() => setEdited(undefined)}
                        />
                      ) : (
                        text
                      )}
                    </div>
                  </div>
                );
              })}
            </div>
          ))}
        </div>
        {visibleColumns.map((column) => {
          const size = Math.round(columnOffsets[column + 1] - columnOffsets[column]);
          const edgeLabel = translate("调整第 {0} 列的列宽", column + 1);
          return (
            <div
              key={`column-${column}`}
              className="table-track table-track-column nodrag nopan"
              role="separator"
              aria-orientation="vertical"
              aria-label={edgeLabel}
              title={edgeLabel}
              aria-valuetext={`${translate("列宽")} ${size}`}
              tabIndex={edgeTabIndex}
              style={{ left: columnOffsets[column + 1] }}
              onPointerDown={(event) => onEdgePointerDown(event, "column", column)}
              onPointerMove={onEdgePointerMove}
              onPointerUp={onEdgePointerEnd}
              onPointerCancel={onEdgePointerEnd}
              onLostPointerCapture={onEdgePointerEnd}
              onDoubleClick={(event) => event.stopPropagation()}
              onKeyDown={(event) => onEdgeKeyDown(event, "column", column)}
            />
          );
        })}
        {visibleRows.map((row) => {
          const size = Math.round(rowOffsets[row + 1] - rowOffsets[row]);
          const edgeLabel = translate("调整第 {0} 行的行高", row + 1);
          return (
            <div
              key={`row-${row}`}
              className="table-track table-track-row nodrag nopan"
              role="separator"
              aria-orientation="horizontal"
              aria-label={edgeLabel}
              title={edgeLabel}
              aria-valuetext={`${translate("行高")} ${size}`}
              tabIndex={edgeTabIndex}
              style={{ top: rowOffsets[row + 1] }}
              onPointerDown={(event) => onEdgePointerDown(event, "row", row)}
              onPointerMove={onEdgePointerMove}
              onPointerUp={onEdgePointerEnd}
              onPointerCancel={onEdgePointerEnd}
              onLostPointerCapture={onEdgePointerEnd}
              onDoubleClick={(event) => event.stopPropagation()}
              onKeyDown={(event) => onEdgeKeyDown(event, "row", row)}
            />
          );
        })}
      </div>
    </div>
  );
}

export const TableGrid = memo(TableGridView);
