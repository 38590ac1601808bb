// Canvases and their tabs: list, open, close, create, rename and delete.
import {
  addCanvas,
  deleteLocation,
  graphAtLocation,
  isWithinLocation,
  locationKey,
  newId,
  renameLocation,
  type CanvasLocation,
} from "../../document";
import { z } from "../../document/zod";
import { nextAfterClose, nextAfterDelete } from "../../shell/app/tabs";
import { commitProject, currentCanvas, defineOperation, requireFound, requireThat, type AutomationContext, type OperationEntry } from "../context";
import { idSchema, locationShape, noParameters, titleSchema } from "../vocabulary";
import { listCanvasTabs, openCanvas, openTabs } from "./tabs";

const explicitLocationSchema = z.strictObject({ canvasId: idSchema.optional(), path: z.array(idSchema).optional() });

function locationOf(canvasId: string | undefined, path: readonly string[]): CanvasLocation {
  return canvasId === undefined ? { path: [...path] } : { canvasId, path: [...path] };
}

/** The tab the keys name (an explicit empty path names the main canvas), else the open canvas. */
function chosenLocation(context: AutomationContext, canvasId: string | undefined, path: readonly string[] | undefined): CanvasLocation {
  if (canvasId === undefined && path === undefined) return currentCanvas(context).location;
  return locationOf(canvasId, path ?? []);
}

/** Moves off a canvas that is no longer shown: the panel closes, and full screen ends when no canvas is left. */
function moveTo(context: AutomationContext, location: CanvasLocation | null): void {
  const state = context.state;
  state.location = location;
  state.view = { ...state.view, panel: null, ...(location === null ? { focus: false } : {}) };
}

export const canvasOperations: OperationEntry[] = [
  ["canvas.list", defineOperation("列出画布标签。", noParameters, (context) => listCanvasTabs(context.state))],
  [
    "canvas.open",
    defineOperation("打开画布或打包节点的内部画布。", z.strictObject(locationShape), (context, { canvasId, path }) =>
      openCanvas(context, locationOf(canvasId, path)),
    ),
  ],
  [
    "canvas.close",
    defineOperation("关闭画布标签。", explicitLocationSchema, (context, { canvasId, path }) => {
      const location = chosenLocation(context, canvasId, path);
      const key = locationKey(location);
      const state = context.state;
      const open = openTabs(state);
      requireThat(
        open.some((tab) => locationKey(tab.location) === key),
        "标签没有打开。",
        "NOT_FOUND",
      );
      state.closedTabs = new Set([...state.closedTabs, key]);
      if (state.location && locationKey(state.location) === key) moveTo(context, nextAfterClose(open, location));
      return { location: state.location };
    }),
  ],
  [
    "canvas.create",
    defineOperation("新建独立画布并打开它。", z.strictObject({ id: idSchema.optional(), title: titleSchema.optional() }), (context, { id, title }) => {
      const canvasId = id ?? newId("canvas");
      const project = context.state.project;
      requireThat(!project.canvases.some((canvas) => canvas.id === canvasId), "画布 ID 已存在 " + canvasId);
      commitProject(context, addCanvas(project, canvasId, title));
      return openCanvas(context, { canvasId, path: [] });
    }),
  ],
  [
    "canvas.rename",
    defineOperation(
      "重命名画布。",
      z.strictObject({ ...locationShape, id: idSchema.optional(), title: titleSchema }),
      (context, parameters) => {
        const location = locationOf(parameters.canvasId ?? parameters.id, parameters.path);
        requireFound(graphAtLocation(context.state.project, location), "找不到要重命名的画布。");
        commitProject(context, renameLocation(context.state.project, location, parameters.title));
        return parameters;
      },
    ),
  ],
  [
    "canvas.delete",
    defineOperation("删除画布。", explicitLocationSchema, (context, { canvasId, path }) => {
      const location = chosenLocation(context, canvasId, path);
      const state = context.state;
      requireFound(graphAtLocation(state.project, location), "找不到要删除的画布。");
      const open = openTabs(state);
      const removed = new Set(listCanvasTabs(state).filter((tab) => isWithinLocation(tab.location, location)).map((tab) => locationKey(tab.location)));
      const closed = new Set([...state.closedTabs].filter((key) => !removed.has(key)));
      if (location.canvasId === undefined && location.path.length === 0) closed.add(locationKey(location));
      state.closedTabs = closed;
      state.subgraphTabs = state.subgraphTabs.filter((tab) => !isWithinLocation(tab, location));
      if (state.location && isWithinLocation(state.location, location)) moveTo(context, nextAfterDelete(open, location));
      commitProject(context, deleteLocation(state.project, location));
      return { location: state.location };
    }),
  ],
];
