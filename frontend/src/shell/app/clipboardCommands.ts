// The editor's own clipboard: copy and cut the selection of the shown
// canvas, paste it there or on another canvas.
import {
  applyPaste,
  createClipboard,
  fitsProjectFile,
  isCutIntoItself,
  pasteDisplacement,
  pasteTooDeepMessage,
  type ClipboardPayload,
} from "../../document";
import { telemetry } from "../../telemetry/telemetry";
import type { AppContext } from "./context";
import type { DocumentCommands } from "./documentCommands";
import { viewCentre } from "./viewGeometry";

export const cutIntoItselfMessage = "不能将剪切的节点粘贴到它自己的内部画布。";

export function createClipboardCommands(context: AppContext, documents: DocumentCommands) {
  const { store, refs, derive } = context;

  const setClipboard = (clipboard: ClipboardPayload | null) => store.set((state) => (state.clipboard === clipboard ? state : { ...state, clipboard }));

  /** Copies (or marks for moving) the selection; false when there is nothing to copy. */
  const copySelection = (cut: boolean): boolean => {
    telemetry.feature("copy");
    const state = store.get();
    const view = derive(state);
    if (!view.tabs.active) return false;
    const payload = createClipboard(state.document.project, view.activeGraph, view.tabs.active, cut);
    if (!payload) return false;
    setClipboard(payload);
    documents.notify(cut ? "已标记剪切，粘贴后移动" : "已复制所选节点");
    return true;
  };

  /** Pastes onto the shown canvas; false when there is nothing to paste or nowhere to paste it. */
  const pasteClipboard = (): boolean => {
    telemetry.feature("paste");
    const state = store.get();
    const clipboard = state.clipboard;
    const active = derive(state).tabs.active;
    if (!clipboard || !active) return false;
    if (isCutIntoItself(clipboard, active)) {
      documents.setToast({ message: cutIntoItselfMessage, error: true });
      return true;
    }
    const base = state.document.project;
    const delta = pasteDisplacement(base, active, clipboard, viewCentre(refs));
    // Pasted packed nodes bring their own nesting; a paste that would make
    // the project too deep for its file is refused before anything changes.
    const pasted = applyPaste(base, active, clipboard, delta);
    if (!fitsProjectFile(pasted)) {
      documents.setToast({ message: pasteTooDeepMessage, error: true });
      return true;
    }
    documents.updateProject((project) => (project === base ? pasted : applyPaste(project, active, clipboard, delta)));
    const { cutIds: _cut, ...kept } = clipboard;
    const next: ClipboardPayload = { ...kept, pasteCount: clipboard.pasteCount + 1 };
    const closePanel = refs.compact.current || state.fullScreen;
    store.set((current) => ({
      ...current,
      clipboard: current.clipboard === clipboard ? next : current.clipboard,
      panel: closePanel ? null : current.panel,
    }));
    documents.notify("已粘贴节点");
    return true;
  };

  return {
    setClipboard,
    copySelection,
    pasteClipboard,
    /** Escape while a cut is marked: the clipboard is emptied and the notice removed. */
    dropCut: () => store.set((state) => ({ ...state, clipboard: null, toast: null })),
  };
}

export type ClipboardCommands = ReturnType<typeof createClipboardCommands>;
