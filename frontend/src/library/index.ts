// The node library's front end: paths and rules, the stores, the catalog,
// the presets' synchronisation with it and the hook that owns one library.
export * from "./types";
export * from "./messages";
export { ancestorPaths, baseName, checkDefinitionUnique, checkSameDefinition, collectIdentities, definitionIdentity, isBuiltinDefinition, isLibraryPath, joinPath, parentPath, parseNodeText, splitLibraryPath } from "./paths";
export { checkEditRequest } from "./editRequest";
export { compareText, prepareTextOrder } from "./order";
export { buildLibraryCatalog, entriesById, loadLibraryCatalog } from "./catalog";
export { ensureLibraryGroups, groupPath, isSameLibraryEntry, templateLibraryEntries } from "./places";
export { addLibraryGroup, moveTemplatesToGroup, removeLibraryGroup } from "./groupEdits";
export { buildPanelCatalog } from "./panelCatalog";
export { mergeLibraryIntoProject } from "./merge";
export { countSavedPresets, planLibrarySave } from "./save";
export { applyLibraryEdits } from "./applyEdits";
export { createNodeLibraryController, type LibraryPlan, type NodeLibraryController, type NodeLibraryState } from "./libraryQueue";
export { useNodeLibrary, type NodeLibrary } from "./useNodeLibrary";
export { desktopLibraryStore } from "./stores/desktop";
export { directoryLibraryStore } from "./stores/directory";
export { localStorageLibraryStore } from "./stores/localStorage";
export { libraryLockName, lockedLibraryStore } from "./stores/locked";
export { openLibraryStore, readStoredLibraryFolder } from "./stores/open";
export { addFolderWithAncestors, cloudCacheKey, cloudLibraryStore, filterCloudLibrary } from "./stores/cloud";
export { AddNodeMenu, buildAddNodeMenu, type AddNodeMenuProps } from "./AddNodeMenu";
export { hasLibraryDrag, libraryDragType, libraryDropFolder, readLibraryDragPaths, setLibraryDragPaths } from "./panel/drag";
export { LibraryPanel, type LibraryPanelProps } from "./panel/LibraryPanel";
export { LibraryFolderSection } from "./panel/LibraryFolderSection";
export { LibraryEntryButton } from "./panel/LibraryEntryButton";
export { layoutPanel, newLibraryPanelView, type LibraryPanelView } from "./panel/panelView";
