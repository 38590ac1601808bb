// One entry of the library panel: a draggable button with the node's glyph,
// title, summary and marks.
import { memo, type DragEvent, type KeyboardEvent, type MouseEvent, type PointerEvent } from "react";
import { Lock } from "lucide-react";
import { LibraryUnsavedMark, NodeGlyph } from "../../canvas/widgets";
import { shownText } from "../../document";
import { translate } from "../../shell/i18n";
import { entrySummary, type PanelEntry } from "./panelView";

export interface EntryHandlers {
  onClick: (entry: PanelEntry, event: MouseEvent<HTMLButtonElement>) => void;
  onPointerDown: (event: PointerEvent<HTMLButtonElement>) => void;
  onDoubleClick: (entry: PanelEntry) => void;
  onKeyDown: (entry: PanelEntry, event: KeyboardEvent<HTMLButtonElement>) => void;
  onDragStart: (entry: PanelEntry, event: DragEvent<HTMLButtonElement>) => void;
  onContextMenu: (entry: PanelEntry, event: MouseEvent<HTMLButtonElement>) => void;
}

export interface LibraryEntryButtonProps {
  entry: PanelEntry;
  /** Kept in place but not shown: it does not match the search. */
  hidden: boolean;
  selected: boolean;
  unsaved: boolean;
  handlers: EntryHandlers;
}

export const LibraryEntryButton = memo(function LibraryEntryButton({ entry, hidden, selected, unsaved, handlers }: LibraryEntryButtonProps) {
  const { definition } = entry;
  const title = shownText(definition.title);
  return (
    <button
      type="button"
      draggable
      hidden={hidden}
      className="template-item"
      data-template-id={definition.id}
      data-library-folder={entry.folder}
      aria-pressed={selected}
      aria-label={translate("节点模板：") + title}
      title={translate("双击添加到画布")}
      onClick={(event) => handlers.onClick(entry, event)}
      onPointerDown={handlers.onPointerDown}
      onDoubleClick={() => handlers.onDoubleClick(entry)}
      onKeyDown={(event) => handlers.onKeyDown(entry, event)}
      onDragStart={(event) => handlers.onDragStart(entry, event)}
      onContextMenu={(event) => handlers.onContextMenu(entry, event)}
    >
      <NodeGlyph glyph={definition.glyph} color={definition.color} />
      <span className="template-text">
        <span className="library-title-line">
          <strong title={title}>{title}</strong>
          {unsaved && <LibraryUnsavedMark />}
        </span>
        <small>{entrySummary(definition)}</small>
      </span>
      {entry.builtin && <Lock size={13} className="template-system" role="img" aria-label={translate("系统节点")} />}
    </button>
  );
});
