// The library panel until the node library lands: the built-in nodes and the
// project's presets, each added to the canvas by a double-click. Saving,
// folders and search come with the library itself.
import { BookOpen, X } from "lucide-react";
import { localizeBuiltin, type NodeDefinition } from "../../../document";
import { IconButton, NodeGlyph } from "../../../canvas/widgets";
import { isBuiltinId } from "../../../Nodes/builtinLibrary";
import { translate, useLanguage } from "../../i18n";
import type { LibraryPanelCatalog } from "./library";
import "./libraryPanel.css";

export interface LibraryPanelProps {
  catalog: LibraryPanelCatalog;
  open: boolean;
  onAdd: (definition: NodeDefinition & { id: string }) => void;
  onClose: () => void;
}

export function LibraryPanel({ catalog, open, onAdd, onClose }: LibraryPanelProps) {
  useLanguage();
  return (
    <aside className={open ? "sidebar library drawer-open" : "sidebar library"} aria-label={translate("节点库")}>
      <div className="panel-heading">
        <BookOpen size={17} aria-hidden="true" />
        <h2>{translate("节点库")}</h2>
        <IconButton icon={X} label={translate("关闭节点库")} className="drawer-close" onClick={() => onClose()} />
      </div>
      <div className="panel-scroll library-content">
        <ul className="library-list">
          {catalog.entries.map((entry) => {
            const definition = isBuiltinId(entry.definition.id) ? localizeBuiltin(entry.definition) : entry.definition;
            return (
              <li key={entry.path}>
                <button
                  type="button"
                  className="template-item"
                  data-template-id={definition.id}
                  aria-label={translate("节点模板：") + definition.title}
                  title={translate("双击添加到画布")}
                  onDoubleClick={() => onAdd(definition)}
                >
                  <NodeGlyph glyph={definition.glyph} color={definition.color} />
                  <strong>{definition.title}</strong>
                </button>
              </li>
            );
          })}
        </ul>
      </div>
    </aside>
  );
}
