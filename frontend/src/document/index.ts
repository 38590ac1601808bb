// The document core's public face: types, schema, reading and writing,
// template identity, construction and the sample project.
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
export { newProject, projectForWriting, ProjectSchemaError, serializeNodeFile, serializeProject } from "./write";
export { checkProjectBeforeSave } from "./saveCheck";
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
export { childrenByParent, fitFrames } from "./frameFit";
export { createSampleProject } from "./sampleProject";
