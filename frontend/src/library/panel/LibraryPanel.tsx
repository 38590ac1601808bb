// The library panel: the built-in nodes and the project's presets in their
// library folders, with search, selection, drag and drop, context menus and
// the forms that create folders and presets. It reports every wish through
// its callbacks and changes nothing itself.
import { useCallback, useMemo, useRef, useState, type DragEvent, type KeyboardEvent, type MouseEvent, type PointerEvent } from "react";
import { BookOpen, FolderPlus, RefreshCw, Search, SquarePlus, X } from "lucide-react";
import { ContextMenu, menuAnchorFromEvent, type MenuAnchor } from "../../canvas/menus";
import { IconButton } from "../../canvas/widgets";
import { translate, translateMessage, useLanguage } from "../../shell/i18n";
import { isBuiltinId } from "../../Nodes/builtinLibrary";
import type { LibraryPanelCatalog } from "../types";
import { hasLibraryDrag, libraryDropFolder, readLibraryDragPaths, setLibraryDragPaths } from "./drag";
import { LibraryCreateForm, type CreateFormState } from "./LibraryCreateForm";
import type { EntryHandlers } from "./LibraryEntryButton";
import { LibraryEntries, LibraryFolderSection } from "./LibraryFolderSection";
import { panelMenuItems, type PanelMenuTarget } from "./panelMenus";
import { layoutPanel, type LibraryPanelView, type PanelDefinition, type PanelEntry, type PanelLayout } from "./panelView";
import { doubleTapWindow, selectEntry, type PanelSelection } from "./selection";
import "./libraryPanel.css";

export interface LibraryPanelProps {
  catalog: LibraryPanelCatalog;
  error?: string;
  saveDisabled: boolean;
  view: LibraryPanelView;
  onViewChange: (view: LibraryPanelView) => void;
  onAdd: (definition: PanelDefinition) => void;
  onSave: (ids: string[]) => void;
  onRemove: (ids: string[]) => void;
  onCreateGroup: (path: string) => void;
  onRemoveGroup: (path: string) => void;
  onCreateTemplate: (name: string, folder: string) => Promise<unknown>;
  onMoveTemplate: (paths: string[], folder: string) => void;
  onReload: () => void;
  onClose: () => void;
  open: boolean;
}

type OpenMenu = { target: PanelMenuTarget; anchor: MenuAnchor };

const noSelection: PanelSelection = { ids: new Set() };

export function LibraryPanel(props: LibraryPanelProps) {
  const { catalog, error, view, open } = props;
  const language = useLanguage();
  const [selection, setSelection] = useState<PanelSelection>(noSelection);
  const [form, setForm] = useState<CreateFormState | null>(null);
  const [focusKey, setFocusKey] = useState(0);
  const [busy, setBusy] = useState(false);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [dropFolder, setDropFolder] = useState<string | undefined>(undefined);
  const panel = useRef<HTMLElement>(null);
  const touch = useRef<{ pointer: string; tap?: { id: string; time: number }; addedAt: number }>({ pointer: "mouse", addedAt: -Infinity });

  const shownLayout = useRef<{ layout: PanelLayout; language: string } | undefined>(undefined);
  const layout = useMemo(() => {
    const before = shownLayout.current?.language === language ? shownLayout.current.layout : undefined;
    const next = layoutPanel(catalog, view.query, before);
    shownLayout.current = { layout: next, language };
    return next;
  }, [catalog, view.query, language]);
  const folded = useMemo(() => new Set(view.folded), [view.folded]);

  // The handlers read the latest properties and selection through this reference, so entries keep them across renders.
  const latest = useRef({ props, selection });
  latest.current = { props, selection };

  const pathsById = useMemo(() => new Map(catalog.entries.map((entry) => [entry.definition.id, entry.path])), [catalog]);
  const latestPaths = useRef(pathsById);
  latestPaths.current = pathsById;

  const handlers = useMemo<EntryHandlers>(() => {
    const add = (entry: PanelEntry) => latest.current.props.onAdd(entry.definition);
    const recentTouchAdd = () => performance.now() - touch.current.addedAt < doubleTapWindow;
    return {
      onPointerDown: (event: PointerEvent<HTMLButtonElement>) => {
        touch.current.pointer = event.pointerType;
      },
      onClick: (entry: PanelEntry, event: MouseEvent<HTMLButtonElement>) => {
        const id = entry.definition.id;
        const shown = [...(panel.current?.querySelectorAll<HTMLElement>("[data-template-id]:not([hidden])") ?? [])].map((button) => button.dataset.templateId ?? "");
        const click = { id, shift: event.shiftKey, toggle: event.ctrlKey || event.metaKey };
        const current = latest.current.selection;
        setSelection(selectEntry(current, click, shown));
        const ranged = click.shift && current.anchor !== undefined && shown.includes(current.anchor) && shown.includes(id);
        if (ranged) return;
        if (touch.current.pointer !== "touch") return;
        const now = performance.now();
        const tap = touch.current.tap;
        if (tap && tap.id === id && now - tap.time < doubleTapWindow) {
          touch.current.tap = undefined;
          touch.current.addedAt = now;
          add(entry);
        } else {
          touch.current.tap = { id, time: now };
        }
      },
      onDoubleClick: (entry: PanelEntry) => {
        if (!recentTouchAdd()) add(entry);
      },
      onKeyDown: (entry: PanelEntry, event: KeyboardEvent<HTMLButtonElement>) => {
        if (event.key !== "Enter") return;
        event.preventDefault();
        if (!recentTouchAdd()) add(entry);
      },
      onDragStart: (entry: PanelEntry, event: DragEvent<HTMLButtonElement>) => {
        const { ids } = latest.current.selection;
        const id = entry.definition.id;
        const paths = ids.has(id)
          ? [...ids].map((selected) => latestPaths.current.get(selected)).filter((path): path is string => path !== undefined)
          : [entry.path];
        setLibraryDragPaths(event.dataTransfer, paths);
      },
      onContextMenu: (entry: PanelEntry, event: MouseEvent<HTMLButtonElement>) => {
        if (entry.builtin) {
          event.preventDefault();
          event.stopPropagation();
          return;
        }
        const anchor = menuAnchorFromEvent(event);
        const id = entry.definition.id;
        const current = latest.current.selection;
        let ids = [id];
        if (current.ids.has(id)) {
          ids = [...current.ids].filter((selected) => !isBuiltinId(selected));
        } else {
          setSelection({ ids: new Set([id]), anchor: id });
        }
        setMenu({ target: { kind: "templates", ids }, anchor });
      },
    };
  }, []);

  const setView = (change: Partial<LibraryPanelView>) => props.onViewChange({ ...view, ...change });

  const openForm = (kind: "folder" | "node", folder: string) => {
    if (busy) return;
    setForm({ kind, folder, name: "" });
    setFocusKey((key) => key + 1);
  };
  const toggleForm = (kind: "folder" | "node") => {
    if (busy) return;
    if (form?.kind === kind) setForm(null);
    else openForm(kind, "");
  };

  const submitForm = async () => {
    if (!form || busy) return;
    const name = form.name.trim();
    if (name === "") return;
    if (form.kind === "folder") {
      props.onCreateGroup(name);
      setForm(null);
      return;
    }
    setBusy(true);
    try {
      await props.onCreateTemplate(name, form.folder);
      if (folded.has(form.folder)) setView({ folded: view.folded.filter((path) => path !== form.folder) });
      setForm(null);
    } catch (failure) {
      setForm({ ...form, error: failure instanceof Error ? failure.message : String(failure) });
      setFocusKey((key) => key + 1);
    } finally {
      setBusy(false);
    }
  };

  const onDragOver = (event: DragEvent<HTMLElement>) => {
    if (!hasLibraryDrag(event.dataTransfer)) return;
    const folder = libraryDropFolder(event.target as Element);
    setDropFolder(folder);
    if (folder === undefined) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
  };
  const onDragLeave = (event: DragEvent<HTMLElement>) => {
    const next = event.relatedTarget instanceof Element ? event.relatedTarget : null;
    if (!next || !panel.current?.contains(next) || libraryDropFolder(next) !== dropFolder) setDropFolder(undefined);
  };
  const onDrop = (event: DragEvent<HTMLElement>) => {
    setDropFolder(undefined);
    const folder = libraryDropFolder(event.target as Element);
    if (folder === undefined || !hasLibraryDrag(event.dataTransfer)) return;
    const movable = new Set(catalog.entries.filter((entry) => !isBuiltinId(entry.definition.id)).map((entry) => entry.path));
    const paths = readLibraryDragPaths(event.dataTransfer).filter((path) => movable.has(path));
    if (paths.length === 0) return;
    event.preventDefault();
    event.stopPropagation();
    props.onMoveTemplate(paths, folder);
  };

  const onToggle = useCallback((folder: string) => {
    const { view: shown, onViewChange } = latest.current.props;
    const folds = shown.folded.includes(folder) ? shown.folded.filter((path) => path !== folder) : [...shown.folded, folder];
    onViewChange({ ...shown, folded: folds });
  }, []);
  const onFolderMenu = useCallback((folder: string, event: MouseEvent<HTMLElement>) => {
    if (libraryDropFolder(event.currentTarget) === undefined) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    setMenu({ target: { kind: "folder", folder }, anchor: menuAnchorFromEvent(event) });
  }, []);
  const top = layout.nodes.get("");

  const className = ["sidebar library", open && "drawer-open"].filter(Boolean).join(" ");
  return (
    <aside
      ref={panel}
      className={className}
      aria-label={translate("节点库")}
      onDragOver={onDragOver}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
      onDragEnd={() => setDropFolder(undefined)}
    >
      <div className={dropFolder === "" ? "panel-heading library-root-drop-active" : "panel-heading"} data-library-folder="">
        <BookOpen size={17} aria-hidden="true" />
        <h2>{translate("节点库")}</h2>
        <IconButton icon={RefreshCw} label={translate("刷新节点库")} onClick={() => props.onReload()} />
        <IconButton icon={X} label={translate("关闭节点库")} className="drawer-close" onClick={() => props.onClose()} />
      </div>
      <div
        className="panel-scroll library-content"
        onContextMenu={(event) => {
          if (event.target !== event.currentTarget) return;
          setMenu({ target: { kind: "background" }, anchor: menuAnchorFromEvent(event) });
        }}
      >
        {error !== undefined && (
          <p className="library-empty" role="alert">
            {translateMessage(error)}
          </p>
        )}
        {catalog.errors.length > 0 && (
          <details className="library-empty library-file-issues">
            <summary>{translate("{0} 个节点文件无法读取", catalog.errors.length)}</summary>
            <ul>
              {catalog.errors.map((issue) => (
                <li key={issue.path}>
                  <strong>{issue.path}</strong> {translateMessage(issue.message)}
                </li>
              ))}
            </ul>
          </details>
        )}
        <div className="library-tools">
          <IconButton
            icon={FolderPlus}
            label={translate("新建分组")}
            aria-pressed={form?.kind === "folder"}
            disabled={busy}
            onClick={() => toggleForm("folder")}
          />
          <IconButton
            icon={SquarePlus}
            label={translate("新建节点")}
            aria-pressed={form?.kind === "node"}
            disabled={busy}
            onClick={() => toggleForm("node")}
          />
          <label className="library-search">
            <Search size={15} aria-hidden="true" />
            <input
              type="search"
              value={view.query}
              aria-label={translate("搜索节点")}
              placeholder={translate("搜索节点…")}
              onChange={(event) => setView({ query: event.target.value })}
            />
          </label>
        </div>
        {form && (
          <LibraryCreateForm
            form={form}
            busy={busy}
            focusKey={focusKey}
            onChange={(name) => setForm({ ...form, name, error: undefined })}
            onSubmit={() => void submitForm()}
            onCancel={() => setForm(null)}
          />
        )}
        {top && top.all.length > 0 && (
          <div className="library-list library-top" hidden={top.entries.length === 0}>
            <LibraryEntries node={top} selected={selection.ids} unsaved={catalog.unsaved} handlers={handlers} />
          </div>
        )}
        {top?.folders.map((node) => (
          <LibraryFolderSection
            key={node.path}
            node={node}
            folded={folded}
            dropFolder={dropFolder}
            searching={layout.searching}
            selected={selection.ids}
            unsaved={catalog.unsaved}
            handlers={handlers}
            onToggle={onToggle}
            onContextMenu={onFolderMenu}
          />
        ))}
      </div>
      {menu && (
        <ContextMenu
          anchor={menu.anchor}
          label={translate("节点库菜单")}
          items={panelMenuItems(menu.target, {
            unsaved: catalog.unsaved,
            saveDisabled: props.saveDisabled,
            onSave: props.onSave,
            onRemove: props.onRemove,
            onRemoveGroup: props.onRemoveGroup,
            openForm,
          })}
          onClose={() => setMenu(null)}
        />
      )}
    </aside>
  );
}
