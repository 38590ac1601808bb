// The parameter terms the automation operations build their strict
// parameter objects from.
import { arrowStyles, maxZoom, minZoom, portTypes, tableLimit } from "../document";
import { colorSchema as documentColorSchema, idSchema as documentIdSchema } from "../document/schema";
import { z } from "../document/zod";

export const idSchema = documentIdSchema;
export const idListSchema = z.array(idSchema).min(1);
export const titleSchema = z.string().trim().min(1);
export const colorSchema = documentColorSchema;
export const pointSchema = z.strictObject({ x: z.number(), y: z.number() });
export const zoomSchema = z.number().min(minZoom).max(maxZoom);
export const directionSchema = z.enum(["inputs", "outputs"]);
export const portTypeSchema = z.enum(portTypes);
export const arrowSchema = z.enum(arrowStyles);

/** Title (not trimmed), colour and opacity, each optional. */
export const appearanceShape = {
  title: z.string().optional(),
  color: colorSchema.optional(),
  opacity: z.number().min(0).max(1).optional(),
};

/** A canvas: an independent canvas's id (none for the main canvas) and the packed nodes inwards. */
export const locationShape = {
  canvasId: idSchema.optional(),
  path: z.array(idSchema).default([]),
};

export const viewSizeShape = {
  width: z.number().positive().optional(),
  height: z.number().positive().optional(),
};

export const searchShape = {
  scope: z.enum(["name", "attribute", "comment"]),
  query: z.string(),
};

const tableCount = z.int().min(1).max(tableLimit);

/** Any subset of a table's members with the document's rules. */
export const tablePatchSchema = z.strictObject({
  showTitle: z.boolean().optional(),
  rows: tableCount.optional(),
  columns: tableCount.optional(),
  rowHeights: z.array(z.number().min(22)).max(tableLimit).optional(),
  columnWidths: z.array(z.number().min(72)).max(tableLimit).optional(),
  cells: z.array(z.array(z.string()).max(tableLimit)).max(tableLimit).optional(),
});

/** A size of at least the given width and height; other keys are ignored. */
export function sizeSchema(width: number, height: number) {
  return z.object({ width: z.number().min(width), height: z.number().min(height) });
}

/** The parameters of an operation that takes none. */
export const noParameters = z.strictObject({});
