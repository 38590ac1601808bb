// What every command of the root component works with: the store, the
// references that never cause a render, and the derived view.
import type { Edge, ReactFlowInstance } from "@xyflow/react";
import type { RefObject } from "react";
import type { AutomationHandler } from "../../automation";
import type { EditGroup, Project } from "../../document";
import type { InitialDocument, ProjectTarget } from "../../document/files";
import type { CanvasNode } from "../../canvas/cardData";
import type { FileState } from "../chrome/fileState";
import type { AppState, DocumentState } from "./appState";
import type { Deriver } from "./derive";
import type { LibraryPanelCatalog, NodeLibrary } from "../../library";
import type { Store } from "./store";
import type { PointerGesture } from "./usePointerGesture";

export type CanvasInstance = ReactFlowInstance<CanvasNode, Edge>;

/** A node drag on the canvas, from its start to its end. */
export interface DragSession {
  /** Alt is held: the drop moves nodes between groups instead of growing the groups. */
  transfer: boolean;
  group: EditGroup;
}

/** A node to bring into view once its canvas is shown. */
export interface PendingReveal {
  key: string;
  nodeId: string;
}

/** The local document kept aside while a cloud project is open. */
export interface RememberedLocalDocument {
  document: DocumentState;
  fileState: FileState;
  target: ProjectTarget | null;
}

export interface AppRefs {
  stage: RefObject<HTMLElement | null>;
  searchInput: RefObject<HTMLInputElement | null>;
  fileInput: RefObject<HTMLInputElement | null>;
  accountButton: RefObject<HTMLButtonElement | null>;
  canvas: { current: CanvasInstance | null };
  drag: { current: DragSession | null };
  gesture: { current: PointerGesture | null };
  reveal: { current: PendingReveal | null };
  remembered: { current: RememberedLocalDocument | null };
  fullScreenSwitching: { current: boolean };
  /** The latest compact-layout answer. */
  compact: { current: boolean };
  /** The latest panel catalog (the project's presets against the active library). */
  catalog: { current: LibraryPanelCatalog };
  /** The active library: the cloud one while a cloud project is open, else the local one. */
  library: { current: NodeLibrary };
  /** The library folder on disk. */
  localLibrary: { current: NodeLibrary };
  /** The signed-in account's library, connected at sign-in. */
  cloudLibrary: { current: NodeLibrary };
  /** The document the editor started with; it returns when a session ends without a local document kept aside. */
  start: { current: InitialDocument };
  /** The handler of automation requests, put in anew on every render. */
  automation: { current: AutomationHandler };
}

export interface AppContext {
  store: Store<AppState>;
  refs: AppRefs;
  derive: Deriver;
}

/** Replaces the project as a whole, for callers that build it from the latest one. */
export type ProjectEdit = (project: Project) => Project;
