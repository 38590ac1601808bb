// The schema of every document shape. Parsing drops keys a record does not
// list (except in tables and image references, which refuse them), fills
// defaults, never takes null for a value, collects every issue in walking
// order and yields records whose keys are in the saved order.
import { z } from "./zod";
import { imageReferenceSchema } from "../media/imageReference";
import { arrowStyles, defaultArrowStyle, glyphs, maxZoom, minZoom, portTypes, tableLimit } from "./constants";
import { formatTags } from "./formatTags";
import { notANodeMessage, unknownNodeTypePrefix, unsupportedKindPrefix, versionErrorMessage } from "./messages";
import { normalizeCustomColors, normalizeDefinition, normalizeGraph } from "./normalize";
import { colorPattern, idPattern } from "./patterns";
import type { Graph, NodeKind, PortType, Project, Template } from "./types";

const { projectFormat, nodeFormat } = formatTags;

export const nodeKinds = Object.keys(nodeFormat.kinds) as [NodeKind, ...NodeKind[]];

export const idSchema = z.string().regex(idPattern);
export const colorSchema = z.string().regex(colorPattern);
export const opacitySchema = z.number().min(0).max(1).default(1);
export const pointSchema = z.object({ x: z.number(), y: z.number() });
export const viewportSchema = z.object({ x: z.number(), y: z.number(), zoom: z.number().min(minZoom).max(maxZoom) });

export const portTypeSchema = z
  .enum([...portTypes, "dictory"])
  .transform((type): PortType => (type === "dictory" ? "dictionary" : type));

export const portSchema = z.object({ id: idSchema, name: z.string(), type: portTypeSchema });
export const portListsSchema = z.object({ inputs: z.array(portSchema), outputs: z.array(portSchema) });

const sizeSchema = (width: number, height: number) =>
  z.object({ width: z.number().min(width), height: z.number().min(height) });
export const commentSizeSchema = sizeSchema(150, 90);
export const imageSizeSchema = sizeSchema(150, 110);
export const tableSizeSchema = sizeSchema(160, 150);

export const tableCountSchema = z.int().min(1).max(tableLimit);

// `.max` is checked on the list's length before any element is parsed.
export const tableSchema = z.strictObject({
  showTitle: z.boolean(),
  rows: tableCountSchema,
  columns: tableCountSchema,
  rowHeights: z.array(z.number().min(22)).max(tableLimit),
  columnWidths: z.array(z.number().min(72)).max(tableLimit),
  cells: z.array(z.array(z.string()).max(tableLimit)).max(tableLimit),
});

export const nodeKindSchema = z.enum(nodeKinds, { error: unsupportedKindPrefix });
export const glyphSchema = z.enum(glyphs);
export const arrowStyleSchema = z.enum(arrowStyles);
export const boundarySchema = z.enum(["input", "output"]);

/** Keys 1 to 18 of a node definition, in saved order (`subgraph` follows where it belongs). */
const definitionFieldsShape = {
  format: z.literal(nodeFormat.format, { error: notANodeMessage }).default(nodeFormat.format),
  version: z
    .literal(nodeFormat.version, { error: (issue) => versionErrorMessage("node", issue.input) })
    .default(nodeFormat.legacyVersion),
  title: z.string(),
  kind: nodeKindSchema.default("io"),
  hidePortNames: z.boolean().optional(),
  inEqualsOut: z.boolean().optional(),
  originalPorts: portListsSchema.optional(),
  note: z.string().optional(),
  commentSize: commentSizeSchema.optional(),
  image: imageReferenceSchema.optional(),
  imageSize: imageSizeSchema.optional(),
  table: tableSchema.optional(),
  tableSize: tableSizeSchema.optional(),
  color: colorSchema,
  opacity: opacitySchema,
  glyph: glyphSchema,
  inputs: z.array(portSchema),
  outputs: z.array(portSchema),
};

export const definitionFieldsSchema = z.object(definitionFieldsShape);

// The inner canvas of a packed node is a graph again. A lazy schema keeps the
// key a plain member of the shape: an accessor after a spread would be listed
// last by the engine and so change the saved key order.
const lazyGraph: z.ZodType<Graph> = z.lazy(() => graphSchema);

export const nodeDefinitionSchema = z.object({
  ...definitionFieldsShape,
  subgraph: lazyGraph.optional(),
});

export const taskNodeDataSchema = z.object({
  ...definitionFieldsShape,
  subgraph: lazyGraph.optional(),
  collapsed: z.boolean(),
  boundary: boundarySchema.optional(),
  templateId: idSchema.optional(),
});

export const templateSchema = z
  .object({
    ...definitionFieldsShape,
    subgraph: lazyGraph.optional(),
    id: idSchema,
    groupId: idSchema.optional(),
  })
  .transform((template) => normalizeDefinition(template as Template));

export const frameDataSchema = z.object({
  title: z.string(),
  color: colorSchema,
  opacity: opacitySchema,
  collapsed: z.boolean().default(false),
  manualSize: z.boolean().default(false),
});

export const taskNodeSchema = z.object({
  id: idSchema,
  type: z.literal("task"),
  position: pointSchema,
  parentId: idSchema.optional(),
  data: taskNodeDataSchema,
});

export const frameNodeSchema = z.object({
  id: idSchema,
  type: z.literal("frame"),
  position: pointSchema,
  parentId: idSchema.optional(),
  width: z.number().positive(),
  height: z.number().positive(),
  data: frameDataSchema,
});

export const graphNodeSchema = z.discriminatedUnion("type", [taskNodeSchema, frameNodeSchema], {
  error: unknownNodeTypePrefix,
});

export const wireSchema = z.object({
  id: idSchema,
  source: idSchema,
  target: idSchema,
  sourceHandle: idSchema,
  targetHandle: idSchema,
  arrow: arrowStyleSchema.default(defaultArrowStyle),
});

const canvasTitleSchema = z.string().trim().min(1);

const graphShape = {
  title: canvasTitleSchema.optional(),
  nodes: z.array(graphNodeSchema),
  edges: z.array(wireSchema),
  viewport: viewportSchema.optional(),
};

export const graphSchema: z.ZodType<Graph> = z.object(graphShape).transform((graph) => normalizeGraph(graph as Graph)) as unknown as z.ZodType<Graph>;

export const libraryGroupSchema = z.object({
  id: idSchema,
  title: canvasTitleSchema,
  path: z.string().min(1).optional(),
});

export const canvasSchema = z.object({
  id: idSchema,
  title: canvasTitleSchema,
  graph: graphSchema,
});

export const projectSchema = z
  .object({
    ...graphShape,
    format: z.literal(projectFormat.format),
    version: z.literal(projectFormat.version),
    name: z.string(),
    templates: z.array(templateSchema),
    libraryGroups: z.array(libraryGroupSchema).default(() => []),
    customColors: z
      .array(colorSchema)
      .transform(normalizeCustomColors)
      .default(() => []),
    canvases: z.array(canvasSchema).default(() => []),
  })
  .transform((project) => normalizeGraph(project as Project));
