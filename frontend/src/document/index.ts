// The document model's public face: types, schema, reading and writing,
// template identity, construction, the sample project and the pure editing
// operations with their history, clipboard, locations and search.
export * from "./types";
export * from "./constants";
export { formatTags, type FormatTags } from "./formatTags";
export { newId, type IdPrefix } from "./ids";
export * from "./messages";
export * from "./schema";
export { parseGraph, parseDefinitionFields, parseProjectValue, parseTemplateValue, type ParseResult } from "./parse";
export { SchemaError, describeNodeIssue, isRecord, schemaIssueMessage, valueAtPath, type PathKey, type SchemaIssue } from "./issues";
export { createTable, resizeTableLine, setTableCell, tableLineSizes } from "./table";
export { fixedPortsOf, hasEditablePorts, isPortNameTaken, nextFreeName, supportsInEqualsOut, uniquePortNames } from "./ports";
export { frameTitle, ioNodeHeight, isDot, nodeSize, nodeTitle, type DotNode } from "./sizes";
export { shownText, shownTextLength } from "./shownText";
export { fittedTableSize, normalizeCustomColors, normalizeDefinition, normalizeGraph } from "./normalize";
export {
  assertUniquePortIds,
  findBoundaryNodes,
  hasUniqueIds,
  orderNodes,
  portKey,
  propagateDotTypes,
  putInputWire,
  samePorts,
  validateDefinition,
  validateGraph,
  wireKey,
  wiresByInput,
  type BoundaryNodes,
  type GraphCheck,
} from "./graphRules";
export { loadProject, parseNodeDefinition, parseProjectText, type ProjectLoadOptions } from "./read";
export { readProjectJson } from "./jsonLimits";
export { newProject, projectForWriting, ProjectSchemaError, serializeNodeFile, serializeProject } from "./write";
export { checkProjectBeforeSave, fitsProjectFile } from "./saveCheck";
export { addTooDeepMessage, packTooDeepMessage, pasteTooDeepMessage } from "./messages";
export { assignTemplateIds, collectUsedTemplates, definitionSignature, mergeTemplates, normalizeTemplates, removeTemplates } from "./templates";
export {
  builtinChineseTitles,
  builtinDefinitions,
  builtinEntries,
  builtinPortNamesZh,
  duplicateTitleMessage,
  isTitleTaken,
  localizeBuiltin,
  reservedTitleKeys,
  titleKey,
  type LibraryEntry,
} from "./builtins";
export { blankDefinition, createFrame, createTaskNode, createWire, instantiateDefinition, templateFromNode } from "./construction";
export { childrenByParent, fitFrames, samePreview } from "./frameFit";
export { createSampleProject } from "./sampleProject";
export { absolutePosition, addPoints, deselected, framesById, hasAncestorIn, nodesById, reparentNode, subtractPoints } from "./positions";
export {
  dropIntoFrames,
  groupSelectedNodes,
  inheritedFrameState,
  selectedWithMembers,
  setFrameMember,
  type InheritedFrameState,
} from "./membership";
export { alignSelection, moveNodes, nudgeSelection, removeNodes, removeSelection, type AlignSide } from "./arrange";
export { resolveWire, wireEnds, type Connection, type WireEnds } from "./wireEnds";
export { packableNodes, packedNodeAt, packedPorts, packSelectedNodes, pruneNodeWires } from "./packing";
export { editAtPath, type GraphEdit } from "./editPath";
export { setSelection, setCollapsed, updateFrameData, updateTaskData, type TaskDataPatch } from "./nodeEdits";
export { duplicatePortNameMessage, mergeInOutPorts, otherSide, setInEqualsOut, setNodePorts, type PortSide } from "./portLists";
export { appendPort, editPort, movePort, type PortPatch } from "./portEdits";
export { canConnect, connectWire, hasWires, insertDotIntoWire, setWireArrows } from "./wireEdits";
export { addCanvas, addCustomColor, removeCustomColor } from "./projectEdits";
export {
  createHistory,
  historyLimit,
  keepProjectViewports,
  keepViewports,
  recordHistory,
  takeHistoryStep,
  type EditGroup,
  type EditHistory,
  type HistoryDirection,
  type HistoryEntry,
} from "./history";
export {
  canvasGraph,
  deleteLocation,
  graphAtLocation,
  isWithinLocation,
  locationKey,
  locationTitle,
  mainLocation,
  packedNodeAtLocation,
  renameLocation,
  updateAtLocation,
  type CanvasLocation,
} from "./locations";
export { fitViewport, fragmentBounds, viewportForNode, type Bounds } from "./viewFit";
export {
  revealNode,
  searchNodeSummary,
  searchProject,
  searchRowLimit,
  searchScopes,
  type SearchHit,
  type SearchNodeSummary,
  type SearchScope,
} from "./search";
export {
  applyPaste,
  clipboardSelection,
  createClipboard,
  extractFragment,
  insertFragment,
  isCutIntoItself,
  liveClipboardFragment,
  moveCutNodes,
  pasteDisplacement,
  pasteStep,
  type ClipboardPayload,
} from "./clipboard";
export {
  findPresetConflicts,
  matchPorts,
  presetConflictNames,
  replaceConflictingPresets,
  type LibraryDefinition,
  type PresetConflict,
} from "./presetConflicts";
