// The selection and the clipboard.
import {
  applyPaste,
  createClipboard,
  fragmentBounds,
  graphAtLocation,
  isCutIntoItself,
  liveClipboardFragment,
  locationKey,
  pasteDisplacement,
  removeSelection,
  setSelection,
  type ClipboardPayload,
  type Point,
} from "../../document";
import { z } from "../../document/zod";
import { commitProject, currentCanvas, defineOperation, editCurrentGraph, findObject, requireFound, requireThat, type AutomationContext, type OperationEntry } from "../context";
import { wireNotFoundPrefix } from "../protocol";
import { idSchema, noParameters, pointSchema } from "../vocabulary";

/** Copies (or, with cut, marks for moving) the selection of the open canvas into the batch's clipboard. */
export function copyForAutomation(context: AutomationContext, cut: boolean): string[] {
  const { location, graph } = currentCanvas(context);
  const clipboard = requireFound(createClipboard(context.state.project, graph, location, cut), "没有选中可复制的对象。", "EMPTY_SELECTION");
  context.state.clipboard = clipboard;
  return clipboard.fragment.nodes.map((node) => node.id);
}

function pasted(clipboard: ClipboardPayload): ClipboardPayload {
  const { cutIds: _cut, ...rest } = clipboard;
  return { ...rest, pasteCount: clipboard.pasteCount + 1 };
}

export const selectionOperations: OperationEntry[] = [
  [
    "selection.set",
    defineOperation(
      "设置当前画布的选择。",
      z.strictObject({ nodes: z.array(idSchema).default([]), edges: z.array(idSchema).default([]) }),
      (context, { nodes, edges }) => {
        const { graph } = currentCanvas(context);
        for (const id of nodes) findObject(graph, id);
        for (const id of edges) requireFound(
          graph.edges.find((wire) => wire.id === id),
          wireNotFoundPrefix + id,
        );
        editCurrentGraph(context, (shown) => setSelection(shown, nodes, edges), "transient");
        return { nodes, edges };
      },
    ),
  ],
  [
    "selection.delete",
    defineOperation("删除当前画布中选中的对象。", noParameters, (context) => {
      // Recorded as an edit also when nothing is selected.
      editCurrentGraph(context, (graph) => ({ ...removeSelection(graph) }));
      return null;
    }),
  ],
  ["clipboard.copy", defineOperation("复制选中的对象。", noParameters, (context) => copyForAutomation(context, false))],
  ["clipboard.cut", defineOperation("剪切选中的对象。", noParameters, (context) => copyForAutomation(context, true))],
  [
    "clipboard.cancel",
    defineOperation("取消剪切。", noParameters, (context) => {
      if (context.state.clipboard?.cutIds) context.state.clipboard = undefined;
      return null;
    }),
  ],
  [
    "clipboard.paste",
    defineOperation("把剪贴板中的对象粘贴到当前画布。", z.strictObject({ at: pointSchema.optional() }), (context, { at }) => {
      const { location, graph } = currentCanvas(context);
      const clipboard = requireFound(context.state.clipboard, "剪贴板为空。", "EMPTY_CLIPBOARD");
      requireThat(!isCutIntoItself(clipboard, location), "不能将节点剪切到它自己的内部画布。");
      const project = context.state.project;
      let delta: Point;
      if (at) {
        const box = fragmentBounds(liveClipboardFragment(project, clipboard));
        delta = { x: at.x - box.x, y: at.y - box.y };
      } else {
        const viewport = graph.viewport ?? { x: 0, y: 0, zoom: 1 };
        const centre = locationKey(location) === locationKey(clipboard.source)
          ? undefined
          : { x: (context.size.width / 2 - viewport.x) / viewport.zoom, y: (context.size.height / 2 - viewport.y) / viewport.zoom };
        delta = pasteDisplacement(project, location, clipboard, centre);
      }
      commitProject(context, applyPaste(project, location, clipboard, delta));
      context.state.clipboard = pasted(clipboard);
      const after = graphAtLocation(context.state.project, location);
      return after ? after.nodes.filter((node) => node.selected).map((node) => node.id) : [];
    }),
  ],
];
