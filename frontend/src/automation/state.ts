// What an automation batch works on: a copy of the editor's state with the
// project, its history, the tabs, the clipboard and the view settings.
import { createHistory, mainLocation } from "../document";
import type { ArrowStyle, CanvasLocation, ClipboardPayload, EditHistory, LibraryDefinition, NodeDefinition, Project } from "../document";

export interface AutomationLibraryView {
  query: string;
  folded: string[];
}

export interface AutomationView {
  tool: "pointer" | "hand";
  wireArrow: ArrowStyle;
  focus: boolean;
  panel: "library" | "inspector" | null;
  inspectorVisible: boolean;
  help: boolean;
  library: AutomationLibraryView;
}

export interface AutomationState {
  project: Project;
  history: EditHistory;
  /** False only when the editor has no project open; absent counts as open. */
  hasProject?: boolean;
  location: CanvasLocation | null;
  subgraphTabs: CanvasLocation[];
  closedTabs: ReadonlySet<string>;
  /** Every definition of the local library's catalog, built-ins included. */
  localTemplates?: LibraryDefinition[];
  /** The built-in definitions as the library panel shows them, in the current language. */
  builtins?: (NodeDefinition & { id: string })[];
  clipboard?: ClipboardPayload;
  view: AutomationView;
}

export function defaultLibraryView(): AutomationLibraryView {
  return { query: "", folded: [] };
}

export function defaultAutomationView(): AutomationView {
  return {
    tool: "pointer",
    wireArrow: "forward",
    focus: false,
    panel: null,
    inspectorVisible: true,
    help: false,
    library: defaultLibraryView(),
  };
}

/** A state showing the project's main canvas, with an empty history and the default view. */
export function newAutomationState(project: Project): AutomationState {
  return {
    project,
    history: createHistory(0),
    location: mainLocation,
    subgraphTabs: [],
    closedTabs: new Set(),
    view: defaultAutomationView(),
  };
}
