export { DiscardChangesDialog, type DiscardChangesDialogProps } from "./DiscardChangesDialog";
export { PresetConflictDialog, type PresetConflictChoice, type PresetConflictDialogProps, type PresetConflictEntry } from "./PresetConflictDialog";
export { ProjectDialog, type ProjectDialogProps } from "./ProjectDialog";
export { StorageChoiceDialog, type StorageChoiceDialogProps, type StorageChoiceView } from "./StorageChoiceDialog";
export { isBackdropClick, useModalDialog, type ModalDialogHandlers } from "./useModalDialog";
