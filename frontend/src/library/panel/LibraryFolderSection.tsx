// One folder of the library panel: its heading with the fold toggle, then its
// matching entries, its subfolders and, when it shows nothing, a note.
import type { MouseEvent, ReactNode } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { LibraryUnsavedMark } from "../../canvas/widgets";
import { translate } from "../../shell/i18n";
import { isBuiltinFolderPath } from "../../Nodes/builtinLibrary";
import { baseName } from "../paths";
import type { PanelLayout } from "./panelView";

export interface FolderSectionContext {
  layout: PanelLayout;
  folded: ReadonlySet<string>;
  dropFolder: string | undefined;
  renderEntries: (folder: string) => ReactNode;
  onToggle: (folder: string) => void;
  onContextMenu: (folder: string, event: MouseEvent<HTMLElement>) => void;
}

function sectionId(path: string): string {
  return "library-folder-" + encodeURIComponent(path);
}

export function LibraryFolderSection({ path, context }: { path: string; context: FolderSectionContext }) {
  const { layout, folded, dropFolder } = context;
  const entries = layout.entries.get(path) ?? [];
  const subfolders = layout.folders.get(path) ?? [];
  const expanded = !folded.has(path);
  const title = baseName(path);
  const listId = sectionId(path);
  const empty = entries.length === 0 && subfolders.length === 0;
  const system = isBuiltinFolderPath(path);
  let note: string | undefined;
  if (empty && layout.searching) note = "没有匹配的节点";
  else if (empty && !system) note = "将节点拖到此处";
  return (
    <section
      className={dropFolder === path ? "library-section library-drop-active" : "library-section"}
      aria-label={title}
      data-library-folder={path}
      onContextMenu={(event) => context.onContextMenu(path, event)}
    >
      <h3 className="library-section-heading">
        <button
          type="button"
          className="library-section-toggle"
          aria-expanded={expanded}
          aria-controls={listId}
          onClick={() => context.onToggle(path)}
        >
          {expanded ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronRight size={15} aria-hidden="true" />}
          <span className="library-title-line">
            <span className="library-section-title">{title}</span>
            {layout.unsavedFolders.has(path) && <LibraryUnsavedMark />}
          </span>
          <span className="library-count">{entries.length}</span>
        </button>
      </h3>
      {expanded && (
        <div className="library-list" id={listId}>
          {context.renderEntries(path)}
          {subfolders.map((folder) => (
            <LibraryFolderSection key={folder} path={folder} context={context} />
          ))}
          {note && <p className="library-empty">{translate(note)}</p>}
        </div>
      )}
    </section>
  );
}
