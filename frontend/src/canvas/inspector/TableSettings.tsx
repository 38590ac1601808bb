// The table node's settings: the title switch and the row and column counts.
// A count change replaces only the count; cells and track sizes stay.
import type { TableModel } from "../../document";
import { translate } from "../../shell/i18n";
import { CountField } from "./CountField";

export type TableSettingsChange = { showTitle: boolean } | { rows: number } | { columns: number };

export interface TableSettingsProps {
  table: TableModel;
  onChange: (change: TableSettingsChange) => void;
}

export function TableSettings({ table, onChange }: TableSettingsProps) {
  return (
    <div className="table-settings" role="group" aria-label={translate("表格设置")}>
      <label className="inspector-check">
        <input type="checkbox" checked={table.showTitle} onChange={(event) => onChange({ showTitle: event.currentTarget.checked })} />
        <span>{translate("显示标题")}</span>
      </label>
      <div className="table-count-settings">
        <CountField label={translate("行数")} value={table.rows} onChange={(rows) => onChange({ rows })} />
        <CountField label={translate("列数")} value={table.columns} onChange={(columns) => onChange({ columns })} />
      </div>
    </div>
  );
}
