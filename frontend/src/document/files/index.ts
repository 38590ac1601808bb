// Project files and drafts: opening, saving and saving as (host commands on
// the desktop, pickers, file input and downloads in a browser), the draft in
// browser storage, the arrow-style preference, file names and the PNG hand-off.
export { readWireArrowPreference, wireArrowStorageKey, writeWireArrowPreference } from "./arrowPreference";
export {
  downloadBlob,
  downloadUrlLifetime,
  isAbortError,
  isSecurityError,
  projectFileType,
  writeFileHandle,
  type PickerFileType,
} from "./browserFiles";
export { pngChoiceBody, pngExportBody, saveCanvasPng, type PngExportHeader } from "./canvasPng";
export { reportDraftProblem, subscribeDraftProblems, type DraftProblem, type DraftProblemKind } from "./draftProblems";
export {
  initialDocument,
  readWorkspaceDraft,
  unreadableDraftKey,
  workspaceDraftKey,
  writeWorkspaceDraft,
  type InitialDocument,
  type InitialSource,
  type StoredDraft,
  type WorkspaceDraft,
} from "./drafts";
export { pngFileName, projectFileName, sanitizeFileName } from "./fileNames";
export { openLocalProject, openRecentLocalProject, saveLocalProject, saveLocalProjectAs } from "./localProjects";
export {
  desktopTargetPath,
  fileInputFallback,
  pickProjectFile,
  readOnlyTargetMessage,
  saveProjectToNewTarget,
  toOpenedFile,
  writeProjectToTarget,
  type OpenedProjectFile,
  type PickedProjectFile,
  type ProjectFileReply,
  type ProjectTarget,
} from "./projectFiles";
export { timedFileOperation, type FileOperationName, type FileOperationOutcome } from "./timedFileOperation";
export { afterNextFrame } from "./pageTurn";
