// The view settings and the open canvas's viewport.
import { fitViewport, type Viewport } from "../../document";
import { z } from "../../document/zod";
import { currentCanvas, defineOperation, editCurrentGraph, type AutomationContext, type OperationEntry } from "../context";
import type { AutomationView } from "../state";
import { arrowSchema, viewSizeShape, zoomSchema } from "../vocabulary";

const homeViewport: Viewport = { x: 0, y: 0, zoom: 1 };

/** Stores the viewport on the open canvas; always a change, never an undo step. */
export function setViewport(context: AutomationContext, viewport: Viewport): Viewport {
  editCurrentGraph(context, () => ({ viewport }), "viewport");
  return viewport;
}

function storedViewport(context: AutomationContext): Viewport {
  return currentCanvas(context).graph.viewport ?? homeViewport;
}

export const viewOperations: OperationEntry[] = [
  [
    "view.set",
    defineOperation(
      "修改视图设置：工具、全屏、面板、检查器、帮助和新连线的箭头。",
      z.strictObject({
        tool: z.enum(["pointer", "hand"]).optional(),
        focus: z.boolean().optional(),
        panel: z.enum(["library", "inspector"]).nullable().optional(),
        inspectorVisible: z.boolean().optional(),
        help: z.boolean().optional(),
        wireArrow: arrowSchema.optional(),
      }),
      (context, parameters) => {
        const view: AutomationView = { ...context.state.view };
        for (const [key, value] of Object.entries(parameters)) if (value !== undefined) Object.assign(view, { [key]: value });
        if (parameters.panel === "inspector" && parameters.inspectorVisible === undefined) view.inspectorVisible = true;
        context.state.view = view;
        return view;
      },
    ),
  ],
  [
    "view.viewport",
    defineOperation("设置当前画布的视口。", z.strictObject({ x: z.number(), y: z.number(), zoom: zoomSchema }), (context, { x, y, zoom }) => {
      currentCanvas(context);
      return setViewport(context, { x, y, zoom });
    }),
  ],
  [
    "view.pan",
    defineOperation("按屏幕像素平移当前画布。", z.strictObject({ x: z.number(), y: z.number() }), (context, { x, y }) => {
      const from = storedViewport(context);
      return setViewport(context, { x: from.x + x, y: from.y + y, zoom: from.zoom });
    }),
  ],
  [
    "view.zoom",
    defineOperation("以视图中心为锚点缩放当前画布。", z.strictObject({ zoom: zoomSchema, ...viewSizeShape }), (context, { zoom, width, height }) => {
      const from = storedViewport(context);
      const cx = (width ?? context.size.width) / 2;
      const cy = (height ?? context.size.height) / 2;
      const k = zoom / from.zoom;
      return setViewport(context, { x: cx - (cx - from.x) * k, y: cy - (cy - from.y) * k, zoom });
    }),
  ],
  [
    "view.fit",
    defineOperation(
      "让当前画布的全部节点或选中对象适应视图。",
      z.strictObject({ ...viewSizeShape, selection: z.boolean().optional() }),
      (context, { width, height, selection }) => {
        const { graph } = currentCanvas(context);
        const size = { width: width ?? context.size.width, height: height ?? context.size.height };
        const fitted = fitViewport(graph, size, selection === true);
        if (!fitted && selection === true) return graph.viewport ?? homeViewport;
        return setViewport(context, fitted ?? homeViewport);
      },
    ),
  ],
];
