// Table nodes' tables: creation, line sizes and single-cell edits. The size
// and cell lists are sparse and independent of the row and column counts.
import { defaultTableLineSize, minTableLineSize } from "./constants";
import type { TableAxis, TableModel } from "./types";

export function createTable(partial: Partial<TableModel> = {}): TableModel {
  return {
    showTitle: partial.showTitle ?? true,
    rows: partial.rows ?? 3,
    columns: partial.columns ?? 3,
    rowHeights: partial.rowHeights ?? [],
    columnWidths: partial.columnWidths ?? [],
    cells: partial.cells ?? [],
  };
}

/** One size per row or column: the stored entry, else the default. */
export function tableLineSizes(table: TableModel, axis: TableAxis): number[] {
  const count = axis === "row" ? table.rows : table.columns;
  const stored = axis === "row" ? table.rowHeights : table.columnWidths;
  const fallback = defaultTableLineSize[axis];
  const sizes = new Array<number>(count);
  for (let index = 0; index < count; index += 1) sizes[index] = stored[index] ?? fallback;
  return sizes;
}

/** Sets one row height or column width; the same table when outside or unchanged. */
export function resizeTableLine(table: TableModel, axis: TableAxis, index: number, size: number): TableModel {
  const count = axis === "row" ? table.rows : table.columns;
  if (!(index >= 0 && index < count) || !Number.isInteger(index)) return table;
  const next = Math.max(Math.round(size), minTableLineSize[axis]);
  const stored = axis === "row" ? table.rowHeights : table.columnWidths;
  const fallback = defaultTableLineSize[axis];
  if ((stored[index] ?? fallback) === next) return table;
  const sizes = new Array<number>(Math.max(stored.length, index + 1));
  for (let position = 0; position < sizes.length; position += 1) sizes[position] = stored[position] ?? fallback;
  sizes[index] = next;
  return axis === "row" ? { ...table, rowHeights: sizes } : { ...table, columnWidths: sizes };
}

/** Writes one cell; the same table when outside or when the text is already there. */
export function setTableCell(table: TableModel, row: number, column: number, text: string): TableModel {
  const inside = row >= 0 && row < table.rows && column >= 0 && column < table.columns;
  if (!inside || !Number.isInteger(row) || !Number.isInteger(column)) return table;
  const storedRow = table.cells[row] ?? [];
  if ((storedRow[column] ?? "") === text) return table;
  const nextRow = new Array<string>(Math.max(storedRow.length, column + 1));
  for (let position = 0; position < nextRow.length; position += 1) nextRow[position] = storedRow[position] ?? "";
  nextRow[column] = text;
  const cells = new Array<string[]>(Math.max(table.cells.length, row + 1));
  for (let position = 0; position < cells.length; position += 1) cells[position] = table.cells[position] ?? [];
  cells[row] = nextRow;
  return { ...table, cells };
}
