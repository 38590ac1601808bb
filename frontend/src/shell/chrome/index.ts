// Pieces of the editor's page that the root component lays out.
export { Brand } from "./Brand";
export { DrawerBackdrop, type DrawerBackdropProps } from "./DrawerBackdrop";
export { EmptyStage, type EmptyStageProps } from "./EmptyStage";
export { fileStates, hasOpenProject, type FileState } from "./fileState";
export { LanguageSwitch } from "./LanguageSwitch";
export { OpeningNotice } from "./OpeningNotice";
export { PasswordAdvice, type PasswordAdviceProps } from "./PasswordAdvice";
export { ProjectField, type ProjectFieldProps } from "./ProjectField";
export { RenderErrorBoundary, type RenderErrorBoundaryProps } from "./RenderErrorBoundary";
export { ToastNotice, type Toast, type ToastNoticeProps } from "./ToastNotice";
