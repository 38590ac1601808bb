// Values derived from the state on every render and by every command: the
// tabs, the shown canvas and its graph, and what its selection allows. Each
// part is computed again only when what it rests on has changed.
import { graphAtLocation, type Graph } from "../../document";
import { getLanguage } from "../i18n";
import { hasProject, type AppState } from "./appState";
import { selectionFacts, type SelectionFacts } from "./selection";
import { tabView, type TabView } from "./tabs";

export interface DerivedView {
  hasProject: boolean;
  tabs: TabView;
  /** The shown canvas's graph, or the empty graph. */
  activeGraph: Graph;
  selection: SelectionFacts;
}

const emptyGraph: Graph = { nodes: [], edges: [] };

export type Deriver = (state: AppState) => DerivedView;

/** A derivation that remembers its last inputs and results. */
export function createDeriver(): Deriver {
  let tabsInput: unknown[] = [];
  let tabs: TabView | undefined;
  let graphInput: unknown[] = [];
  let activeGraph: Graph = emptyGraph;
  let selection: SelectionFacts | undefined;
  let selectionGraph: Graph | undefined;
  let last: DerivedView | undefined;

  const same = (a: unknown[], b: unknown[]) => a.length === b.length && a.every((value, index) => Object.is(value, b[index]));

  return (state) => {
    const open = hasProject(state);
    const project = state.document.project;
    // Tab titles of unnamed canvases follow the language.
    const input = [project, open, state.nestedTabs, state.closedTabs, state.chosenLocation, getLanguage()];
    if (!tabs || !same(input, tabsInput)) {
      tabsInput = input;
      tabs = tabView({ project, hasProject: open, nestedTabs: state.nestedTabs, closedTabs: state.closedTabs, chosenLocation: state.chosenLocation });
    }
    const nextGraphInput = [project, tabs.activeKey];
    if (!same(nextGraphInput, graphInput)) {
      graphInput = nextGraphInput;
      activeGraph = (tabs.active && graphAtLocation(project, tabs.active)) || emptyGraph;
    }
    if (!selection || selectionGraph !== activeGraph) {
      selectionGraph = activeGraph;
      selection = selectionFacts(activeGraph);
    }
    if (last && last.tabs === tabs && last.activeGraph === activeGraph && last.selection === selection && last.hasProject === open) return last;
    last = { hasProject: open, tabs, activeGraph, selection };
    return last;
  };
}
