// Test page of the shell's pieces: the two key handlers over a small graph,
// the status bar, the canvas tab strip with its menu, the help dialog and the
// file dialogs. Everything the pieces report is logged on the window.
import { Activity, StrictMode, useCallback, useMemo, useRef, useState, type MouseEvent } from "react";
import { createRoot } from "react-dom/client";
import { locationKey, type CanvasLocation, type Graph, type GraphEdit } from "../../src/document";
import { menuAnchorFromEvent, type MenuAnchor } from "../../src/canvas/menus";
import { LanguageSwitch } from "../../src/shell/chrome";
import { PresetConflictDialog, ProjectDialog, StorageChoiceDialog, type StorageChoiceView } from "../../src/shell/dialogs";
import { HelpDialog } from "../../src/shell/HelpDialog";
import { useCommandKeys, useNudgeAlignKeys, type PanelName } from "../../src/shell/keyboard";
import { StatusBar } from "../../src/shell/StatusBar";
import { CanvasTabMenu, CanvasTabStrip, type CanvasTab } from "../../src/shell/tabs";
import "../../src/shell/styles";
import "./harness.css";
import { canvasTab, mainTab, nestedTab, sampleGraph } from "./fixtures";

interface Settings {
  modalOpen: boolean;
  busy: boolean;
  hasProject: boolean;
  searchOpen: boolean;
  panel: PanelName | null;
  fullScreen: boolean;
  hasActiveLocation: boolean;
  holdsCut: boolean;
  gesture: boolean;
  copyHandled: boolean;
  pasteHandled: boolean;
  tabFullscreen: boolean;
}

const defaults: Settings = {
  modalOpen: false,
  busy: false,
  hasProject: true,
  searchOpen: false,
  panel: null,
  fullScreen: false,
  hasActiveLocation: true,
  holdsCut: false,
  gesture: false,
  copyHandled: true,
  pasteHandled: true,
  tabFullscreen: false,
};

interface ShellLog {
  commands: string[];
  edits: number;
  graph: Graph;
  set: (patch: Partial<Settings>) => void;
  setGraph: (graph: Graph) => void;
  resetGraph: () => void;
  /** Hides the dialogs (their effects are cleaned up) or shows them again, as a remount does. */
  hideDialogs: (hidden: boolean) => void;
  setTabs: (tabs: CanvasTab[], closed?: string[], active?: string | null) => void;
  bubbleKeys: string[];
}

const log = { commands: [], edits: 0, bubbleKeys: [] } as unknown as ShellLog;
(window as unknown as { __shell: ShellLog }).__shell = log;
// Keys that reach the window's bubble phase, and whether anything had
// prevented their default once the dispatch was over.
const modifiers = new Set(["Control", "Shift", "Alt", "Meta"]);
window.addEventListener("keydown", (event) => {
  if (modifiers.has(event.key)) return;
  setTimeout(() => log.bubbleKeys.push(`${event.key}:${event.defaultPrevented ? "prevented" : "open"}`));
});

const note = (entry: string) => log.commands.push(entry);

function KeyTargets() {
  return (
    <section className="key-targets" aria-label="Key targets">
      <input id="text" type="text" aria-label="Text" defaultValue="some text" />
      <input id="number" type="number" aria-label="Number" defaultValue="3" />
      <input id="check" type="checkbox" aria-label="Check" />
      <input id="range" type="range" aria-label="Range" />
      <select id="select" aria-label="Select">
        <option>one</option>
        <option>two</option>
      </select>
      <div id="editable" contentEditable suppressContentEditableWarning aria-label="Editable">
        editable
      </div>
      <div role="menu" aria-label="A menu">
        <button id="menu-item" type="button" role="menuitem">
          Menu entry
        </button>
      </div>
      <button id="menu-button" type="button" aria-haspopup="menu">
        Menu button
      </button>
      <form className="canvas-search" onSubmit={(event) => event.preventDefault()}>
        <button id="search-button" type="button">
          Search
        </button>
      </form>
      <div className="library">
        <button id="library-item" type="button">
          Library entry
        </button>
      </div>
      <div id="track" className="table-track" tabIndex={0} aria-label="Track" />
      <div id="canvas" tabIndex={0} aria-label="Canvas">
        canvas
      </div>
    </section>
  );
}

function Harness() {
  const [settings, setSettings] = useState<Settings>(defaults);
  const [graph, setGraph] = useState<Graph>(sampleGraph);
  const [dialog, setDialog] = useState<null | "help" | StorageChoiceView | "conflicts" | "sticky">(null);
  const [storageKey, setStorageKey] = useState(0);
  const [dialogsHidden, setDialogsHidden] = useState(false);
  log.hideDialogs = setDialogsHidden;
  log.set = (patch) => setSettings((current) => ({ ...current, ...patch }));
  log.setGraph = setGraph;
  log.resetGraph = () => setGraph(sampleGraph());
  log.graph = graph;

  const selected = useMemo(() => graph.nodes.filter((node) => node.selected), [graph]);
  const selectedEdges = useMemo(() => graph.edges.filter((edge) => edge.selected), [graph]);
  const taskCount = selected.filter((node) => node.type === "task").length;

  const gestureRef = useRef(settings.gesture);
  gestureRef.current = settings.gesture;
  const cutRef = useRef(settings.holdsCut);
  cutRef.current = settings.holdsCut;

  const updateActiveGraph = useCallback((update: GraphEdit) => {
    setGraph((current) => {
      const next = update(current);
      if (next === current) return current;
      log.edits += 1;
      return { ...current, ...next };
    });
  }, []);

  useNudgeAlignKeys({
    selectedCount: selected.length,
    canAlign: taskCount > 1,
    modalOpen: settings.modalOpen || dialog !== null,
    gestureRunning: () => gestureRef.current,
    updateActiveGraph,
  });

  useCommandKeys({
    hasProject: settings.hasProject,
    busy: settings.busy,
    modalOpen: settings.modalOpen || dialog !== null,
    searchOpen: settings.searchOpen,
    panel: settings.panel,
    fullScreen: settings.fullScreen,
    hasActiveLocation: settings.hasActiveLocation,
    canFocusSelection: selected.length + selectedEdges.length > 0,
    canDelete: selected.length + selectedEdges.length > 0,
    clipboardHoldsCut: () => cutRef.current,
    gestureRunning: () => gestureRef.current,
    openSearch: () => note("openSearch"),
    closeSearch: () => {
      note("closeSearch");
      setSettings((current) => ({ ...current, searchOpen: false }));
    },
    dropCut: () => {
      note("dropCut");
      setSettings((current) => ({ ...current, holdsCut: false }));
    },
    closePanel: () => {
      note("closePanel");
      setSettings((current) => ({ ...current, panel: null }));
    },
    setFullScreen: (on) => {
      note(`setFullScreen:${on}`);
      setSettings((current) => ({ ...current, fullScreen: on }));
    },
    focusSelection: () => note("focusSelection"),
    stepHistory: (direction) => note(`stepHistory:${direction}`),
    copySelection: (cut) => {
      note(cut ? "cut" : "copy");
      return settings.copyHandled;
    },
    pasteClipboard: () => {
      note("paste");
      return settings.pasteHandled;
    },
    groupSelection: () => note("group"),
    packSelection: () => note("pack"),
    runFileCommand: (id) => note(`file:${id}`),
    deleteSelection: () => note("delete"),
  });

  const closeDialog = (name: string) => () => {
    note(`close:${name}`);
    setDialog(null);
  };

  return (
    <div className="harness">
      <header className="harness-bar">
        <LanguageSwitch />
        <button id="open-help" type="button" onClick={() => setDialog("help")}>
          Help
        </button>
        <button
          id="open-storage-open"
          type="button"
          onClick={() => {
            setStorageKey((key) => key + 1);
            setDialog("open");
          }}
        >
          Storage (open)
        </button>
        <button id="open-storage-save" type="button" onClick={() => setDialog("save-as")}>
          Storage (save as)
        </button>
        <button id="open-conflicts" type="button" onClick={() => setDialog("conflicts")}>
          Conflicts
        </button>
        <button id="open-sticky" type="button" onClick={() => setDialog("sticky")}>
          Sticky dialog
        </button>
      </header>
      <KeyTargets />
      <TabHarness fullscreen={settings.tabFullscreen} />
      <StatusBar graph={graph} selected={selected} selectedEdges={selectedEdges} />

      <Activity mode={dialogsHidden ? "hidden" : "visible"}>
        {dialog === "help" && <HelpDialog onClose={closeDialog("help")} />}
        {(dialog === "open" || dialog === "save-as") && (
          <StorageChoiceDialog
            key={`${dialog}:${storageKey}`}
            view={dialog}
            onLocal={() => {
              note(`local:${dialog}`);
              setDialog(null);
            }}
            onCloud={() => {
              note(`cloud:${dialog}`);
              setDialog(null);
            }}
            onClose={closeDialog("storage")}
          />
        )}
        {dialog === "conflicts" && (
          <PresetConflictDialog
            conflicts={[
              { embedded: { id: "template-1", title: "Read orders" }, local: { id: "template-1", title: "Read orders" } },
              { embedded: { id: "template-2", title: "Filter" }, local: { id: "template-2", title: "Filter rows" } },
              { embedded: { id: "template-3", title: "" }, local: { id: "template-9", title: "" } },
            ]}
            onChoose={(choice) => {
              note(`choose:${choice}`);
              setDialog(null);
            }}
          />
        )}
        {dialog === "sticky" && (
          <ProjectDialog title="Sticky" onClose={() => note("close:sticky")}>
            <p id="sticky-body">This dialog stays until its parent removes it.</p>
            <button id="sticky-done" type="button" className="outline-button" onClick={() => setDialog(null)}>
              Done
            </button>
          </ProjectDialog>
        )}
      </Activity>
    </div>
  );
}

interface TabState {
  tabs: CanvasTab[];
  closed: Set<string>;
  active: string | null;
}

const initialTabs: CanvasTab[] = [
  mainTab,
  canvasTab("canvas-2", "Canvas 2"),
  canvasTab("canvas-3", "Review"),
  nestedTab(undefined, ["packed-1"], "Packed node"),
];

function TabHarness({ fullscreen }: { fullscreen: boolean }) {
  const [state, setState] = useState<TabState>({ tabs: initialTabs, closed: new Set(), active: "" });
  const [menu, setMenu] = useState<{ location: CanvasLocation; anchor: MenuAnchor } | null>(null);
  log.setTabs = (tabs, closed = [], active = null) => setState({ tabs, closed: new Set(closed), active });

  const open = state.tabs.filter((tab) => !state.closed.has(locationKey(tab.location)));
  const closedTabs = state.tabs.filter((tab) => state.closed.has(locationKey(tab.location)));
  const activeKey = open.some((tab) => locationKey(tab.location) === state.active) ? state.active : open[0] ? locationKey(open[0].location) : null;

  const closeTab = (location: CanvasLocation) => {
    const key = locationKey(location);
    note(`tab-close:${key}`);
    setState((current) => ({ ...current, closed: new Set([...current.closed, key]) }));
  };

  return (
    <section className="canvas-area tab-harness">
      <CanvasTabStrip
        tabs={open}
        closedTabs={closedTabs}
        activeKey={activeKey}
        fullscreen={fullscreen}
        contextMenuOpen={menu !== null}
        onSelect={(location) => {
          note(`tab-select:${locationKey(location)}`);
          setState((current) => ({ ...current, active: locationKey(location) }));
        }}
        onClose={closeTab}
        onReopen={(location) => {
          const key = locationKey(location);
          note(`tab-reopen:${key}`);
          setState((current) => ({ ...current, active: key, closed: new Set([...current.closed].filter((entry) => entry !== key)) }));
        }}
        onCreate={() => {
          note("tab-create");
          setState((current) => {
            const id = `canvas-new-${current.tabs.length + 1}`;
            return { ...current, tabs: [...current.tabs, canvasTab(id, `Canvas ${current.tabs.length + 1}`)], active: locationKey({ canvasId: id, path: [] }) };
          });
        }}
        onRename={(location, title) => {
          note(`tab-rename:${locationKey(location)}:${title}`);
          const trimmed = title.trim();
          if (trimmed === "") return;
          setState((current) => ({
            ...current,
            tabs: current.tabs.map((tab) => (locationKey(tab.location) === locationKey(location) ? { ...tab, title: trimmed } : tab)),
          }));
        }}
        onContextMenu={(location, event: MouseEvent<HTMLElement>) => {
          note(`tab-menu:${locationKey(location)}`);
          setMenu({ location, anchor: menuAnchorFromEvent(event) });
        }}
      />
      <div className="stage tab-stage" />
      {menu && (
        <CanvasTabMenu
          anchor={menu.anchor}
          onCloseTab={() => closeTab(menu.location)}
          onDelete={() => note(`tab-delete:${locationKey(menu.location)}`)}
          onClose={() => setMenu(null)}
        />
      )}
    </section>
  );
}

document.addEventListener("contextmenu", (event) => event.preventDefault(), true);
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
