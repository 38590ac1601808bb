export { alignKeys, isEditableTarget, isModKey, isTextEntryTarget, nudgeKeys } from "./keys";
export { handleCommandKey, useCommandKeys, type CommandKeyOptions, type HistoryStep, type KeyFileCommand, type PanelName } from "./useCommandKeys";
export { handleNudgeAlignKey, useNudgeAlignKeys, type NudgeAlignKeyOptions } from "./useNudgeAlignKeys";
