// One folder of the library panel: its heading with the fold toggle, then its
// matching entries, its subfolders and, when it shows nothing, a note. A
// folder whose subtree and state stay as they were is not rendered again.
import { memo, type MouseEvent } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { LibraryUnsavedMark } from "../../canvas/widgets";
import { shownText } from "../../document";
import { translate } from "../../shell/i18n";
import { isBuiltinFolderPath } from "../../Nodes/builtinLibrary";
import { baseName } from "../paths";
import { LibraryEntryButton, type EntryHandlers } from "./LibraryEntryButton";
import type { FolderNode } from "./panelView";

export interface FolderSectionProps {
  node: FolderNode;
  folded: ReadonlySet<string>;
  dropFolder: string | undefined;
  searching: boolean;
  selected: ReadonlySet<string>;
  unsaved: ReadonlySet<string>;
  handlers: EntryHandlers;
  onToggle: (folder: string) => void;
  onContextMenu: (folder: string, event: MouseEvent<HTMLElement>) => void;
}

function sectionId(path: string): string {
  return "library-folder-" + encodeURIComponent(path);
}

/** Every entry of a folder stays mounted, so that a search only hides and shows them. */
export function LibraryEntries({ node, selected, unsaved, handlers }: { node: FolderNode } & Pick<FolderSectionProps, "selected" | "unsaved" | "handlers">) {
  const matching = node.entries.length === node.all.length ? undefined : new Set(node.entries);
  return node.all.map((entry) => (
    <LibraryEntryButton
      key={entry.path}
      entry={entry}
      hidden={matching !== undefined && !matching.has(entry)}
      selected={selected.has(entry.definition.id)}
      unsaved={!entry.builtin && unsaved.has(entry.definition.id)}
      handlers={handlers}
    />
  ));
}

export const LibraryFolderSection = memo(function LibraryFolderSection(props: FolderSectionProps) {
  const { node, folded, dropFolder, searching } = props;
  const { path } = node;
  const expanded = !folded.has(path);
  const title = shownText(baseName(path));
  const listId = sectionId(path);
  const empty = node.entries.length === 0 && node.folders.length === 0;
  let note: string | undefined;
  if (empty && searching) note = "没有匹配的节点";
  else if (empty && !isBuiltinFolderPath(path)) note = "将节点拖到此处";
  return (
    <section
      className={dropFolder === path ? "library-section library-drop-active" : "library-section"}
      aria-label={title}
      data-library-folder={path}
      onContextMenu={(event) => props.onContextMenu(path, event)}
    >
      <h3 className="library-section-heading">
        <button
          type="button"
          className="library-section-toggle"
          aria-expanded={expanded}
          aria-controls={listId}
          onClick={() => props.onToggle(path)}
        >
          {expanded ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronRight size={15} aria-hidden="true" />}
          <span className="library-title-line">
            <span className="library-section-title">{title}</span>
            {node.unsaved && <LibraryUnsavedMark />}
          </span>
          <span className="library-count">{node.entries.length}</span>
        </button>
      </h3>
      {expanded && (
        <div className="library-list" id={listId}>
          <LibraryEntries node={node} selected={props.selected} unsaved={props.unsaved} handlers={props.handlers} />
          {node.folders.map((child) => (
            <LibraryFolderSection key={child.path} {...props} node={child} />
          ))}
          {note && <p className="library-empty">{translate(note)}</p>}
        </div>
      )}
    </section>
  );
});
