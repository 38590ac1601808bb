// Library entries dragged from the panel and dropped on the canvas: added
// where they were dropped, several of them stacked downwards in one undo step.
import type { DragEvent } from "react";
import { localizeBuiltin, nodeSize, type EditGroup } from "../../document";
import { wireAtPoint } from "../../canvas/hitTesting";
import { hasLibraryDrag, isBuiltinDefinition, readLibraryDragPaths } from "../../library";
import type { AppContext } from "./context";
import type { NodeCommands } from "./nodeCommands";

/** The gap between stacked dropped nodes, in canvas units. */
export const dropStackGap = 28;

/** A client point at which the stage takes a drop: over the stage or the drawer backdrop, inside the stage's box. */
function stageDropPoint(stage: HTMLElement | null, event: DragEvent<HTMLElement>): boolean {
  if (!stage || !(event.target instanceof Element) || !event.target.closest(".stage, .drawer-backdrop")) return false;
  const box = stage.getBoundingClientRect();
  return event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top && event.clientY < box.bottom;
}

export function createLibraryDrops(context: AppContext, nodes: NodeCommands) {
  const { refs } = context;
  return {
    /** Over the workspace: library entries may be dropped onto the stage. */
    libraryDragOver: (event: DragEvent<HTMLElement>) => {
      if (!hasLibraryDrag(event.dataTransfer) || !stageDropPoint(refs.stage.current, event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = "copy";
    },
    dropLibraryEntries: (event: DragEvent<HTMLElement>) => {
      const stage = refs.stage.current;
      if (!hasLibraryDrag(event.dataTransfer) || !stage || !stageDropPoint(stage, event)) return;
      event.preventDefault();
      const wanted = new Set(readLibraryDragPaths(event.dataTransfer));
      const entries = refs.catalog.current.entries.filter((entry) => wanted.has(entry.path));
      const instance = refs.canvas.current;
      if (!instance || entries.length === 0) return;
      const group: EditGroup | undefined = entries.length > 1 ? {} : undefined;
      const client = { x: event.clientX, y: event.clientY };
      const start = instance.screenToFlowPosition(client);
      let y = start.y;
      for (const entry of entries) {
        const definition = isBuiltinDefinition(entry.definition) ? localizeBuiltin(entry.definition) : entry.definition;
        const wire = entries.length === 1 && definition.kind === "dot" ? wireAtPoint(stage, client, instance.getViewport().zoom) : undefined;
        const added = nodes.addNode(definition, { x: start.x, y }, wire, group);
        if (added) y += nodeSize(added).height + dropStackGap;
      }
    },
  };
}
