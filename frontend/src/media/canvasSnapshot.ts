// A copy of the shown canvas for the PNG export: every visible node and every
// wire as rendered, with their places in canvas units, taken once when the
// export starts so later edits do not reach the picture.
import { markOf } from "../canvas/nearCards";
import { holdStageCulling, placedOnStage, showEveryCard } from "../canvas/stageCulling";
import { adaptiveBatch, inSteps, pauseForPage } from "./exportSteps";
import { snapshotPadding, type SnapshotBounds } from "./pngExportSize";

const svgNamespace = "http://www.w3.org/2000/svg";

export interface SnapshotNode {
  element: HTMLElement;
  x: number;
  y: number;
  /** Scroll offsets of the node's scrollable parts, in document order. */
  scroll: { x: number; y: number }[];
}

export interface CanvasSnapshot {
  bounds: SnapshotBounds;
  nodes: SnapshotNode[];
  /** The wires with their marker definitions, in canvas units. */
  wires: SVGSVGElement;
  background: string;
}

/** The parts of a node that scroll on their own and are drawn scrolled. */
export const scrollableSelector = ".table-grid, .comment-note";

function viewportZoom(viewport: Element): number {
  const transform = getComputedStyle(viewport).transform;
  if (!transform || transform === "none") return 1;
  return new DOMMatrixReadOnly(transform).a;
}

/**
 * The last copy made of each node element, with what it was made from. The
 * web view keeps some memory for every new inline style laid out in the
 * page, and the parts of a card carry inline styles of their own (their
 * tints, their held size): a node unchanged since it was last copied gets
 * that copy again, so that its drawings share those styles and exporting
 * again takes no more memory.
 */
const lastCopies = new WeakMap<HTMLElement, { from: string; copy: HTMLElement }>();

/** What a node's copy is made from: its z-index, the values of its fields (which a copy takes too) and its markup. */
function copiedFrom(element: HTMLElement, zIndex: number): string {
  const fields = [...element.querySelectorAll<HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement>("input, textarea, select")];
  const values = fields.map((field) => (field instanceof HTMLInputElement ? `${field.value}\u0000${field.checked}` : field.value));
  return [zIndex, ...values, element.outerHTML].join("\u0000");
}

/**
 * The node's copy without the marks of the moment: selection, dragging,
 * focus stop, resize handles, culling. It is never changed afterwards.
 */
function nodeCopy(element: HTMLElement, style: CSSStyleDeclaration): HTMLElement {
  const shown = Number.parseInt(style.zIndex, 10);
  const zIndex = Math.max(0, Number.isNaN(shown) ? 0 : shown);
  const from = copiedFrom(element, zIndex);
  const last = lastCopies.get(element);
  if (last?.from === from) return last.copy;
  const copy = element.cloneNode(true) as HTMLElement;
  copy.classList.remove("selected", "dragging");
  copy.removeAttribute("tabindex");
  copy.removeAttribute("data-far");
  copy.style.transform = "none";
  copy.style.zIndex = String(zIndex);
  for (const handle of copy.querySelectorAll(".react-flow__resize-control")) handle.remove();
  lastCopies.set(element, { from, copy });
  return copy;
}

/**
 * Gathers the copy of a canvas a part at a time: its nodes (measured against
 * the viewport as it is when each part is added, so the view may move in
 * between) and its wires, growing the bounds with each.
 */
function snapshotGatherer(stage: HTMLElement, viewport: HTMLElement) {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  const grow = (left: number, top: number, right: number, bottom: number) => {
    minX = Math.min(minX, left);
    minY = Math.min(minY, top);
    maxX = Math.max(maxX, right);
    maxY = Math.max(maxY, bottom);
  };
  const nodes: SnapshotNode[] = [];
  const wires = document.createElementNS(svgNamespace, "svg");
  const defs = stage.querySelector(".wire-markers defs");
  if (defs) wires.append(defs.cloneNode(true));

  /**
   * The node's rectangle in canvas units. A far card keeps its box (only
   * hidden, its size held while its content is skipped); a far io card or
   * Dot is out of the layout and placed where the canvas places it. Taking
   * their marks off to measure them has the web view keep memory after every
   * copy.
   */
  const nodeRect = (element: HTMLElement, origin: DOMRect, zoom: number) => {
    if (markOf(element) === "gone") return element.dataset.id === undefined ? undefined : placedOnStage(stage, element.dataset.id);
    const box = element.getBoundingClientRect();
    return { x: (box.left - origin.left) / zoom, y: (box.top - origin.top) / zoom, width: box.width / zoom, height: box.height / zoom };
  };

  return {
    /** Adds the visible ones of the node elements; false when the view's zoom is unusable. */
    addNodes(elements: readonly HTMLElement[]): boolean {
      const zoom = viewportZoom(viewport);
      if (!Number.isFinite(zoom) || zoom <= 0) return false;
      const origin = viewport.getBoundingClientRect();
      for (const element of elements) {
        const rect = nodeRect(element, origin, zoom);
        if (!rect || rect.width === 0 || rect.height === 0) continue;
        // A far node is hidden by its mark alone: it is marked once measured, so shown otherwise.
        const style = getComputedStyle(element);
        if ((style.visibility !== "visible" && markOf(element) === null) || Number(style.opacity) === 0) continue;
        const { x, y } = rect;
        grow(x, y, x + rect.width, y + rect.height);
        const scroll = [...element.querySelectorAll<HTMLElement>(scrollableSelector)].map((part) => ({ x: part.scrollLeft, y: part.scrollTop }));
        nodes.push({ element: nodeCopy(element, style), x, y, scroll });
      }
      return true;
    },
    addWires(paths: readonly SVGPathElement[]) {
      for (const path of paths) {
        const box = path.getBBox();
        grow(box.x, box.y, box.x + box.width, box.y + box.height);
        const copy = path.cloneNode(false) as SVGPathElement;
        copy.removeAttribute("id");
        copy.setAttribute("fill", "none");
        const style = getComputedStyle(path);
        for (const property of ["stroke", "stroke-width", "stroke-dasharray", "opacity"]) {
          copy.style.setProperty(property, style.getPropertyValue(property));
        }
        wires.append(copy);
      }
    },
    /** The snapshot; none when no node was added. */
    finish(): CanvasSnapshot | undefined {
      if (nodes.length === 0) return undefined;
      const x = Math.floor(minX + 0.001) - snapshotPadding;
      const y = Math.floor(minY + 0.001) - snapshotPadding;
      const bounds = {
        x,
        y,
        width: Math.ceil(maxX - 0.001) + snapshotPadding - x,
        height: Math.ceil(maxY - 0.001) + snapshotPadding - y,
      };
      return { bounds, nodes, wires, background: getComputedStyle(stage).backgroundColor };
    },
  };
}

const nodeSelector = ".react-flow__node";
const wireSelector = ".react-flow__edge-path";

/**
 * Copies the whole canvas inside the stage at once, every card built in full
 * for the copy and culled again after it; none when nothing visible is on it.
 */
export function captureCanvasSnapshot(stage: HTMLElement): CanvasSnapshot | undefined {
  const resume = showEveryCard(stage);
  try {
    const viewport = stage.querySelector<HTMLElement>(".react-flow__viewport");
    if (!viewport) return undefined;
    const gather = snapshotGatherer(stage, viewport);
    if (!gather.addNodes([...viewport.querySelectorAll<HTMLElement>(nodeSelector)])) return undefined;
    gather.addWires([...viewport.querySelectorAll<SVGPathElement>(wireSelector)]);
    return gather.finish();
  } finally {
    resume();
  }
}

/** Milliseconds one step of taking the copy may hold the page up. */
const captureStepBudget = 40;

/**
 * Copies the whole canvas inside the stage, every card built in full, over
 * several tasks: the canvas builds its sketched cards a batch a step (far
 * cards stay hidden meanwhile), then the nodes are measured and copied a
 * batch a step, far ones as they are, then the wires. None when nothing
 * visible is on the canvas.
 */
export async function takeCanvasSnapshot(stage: HTMLElement): Promise<CanvasSnapshot | undefined> {
  const hold = holdStageCulling(stage);
  try {
    const building = adaptiveBatch(captureStepBudget, 256, 8);
    for (;;) {
      const start = performance.now();
      const count = building.size;
      const left = hold.build(count);
      building.measured(performance.now() - start, count);
      if (left === 0) break;
      await pauseForPage();
    }
    const viewport = stage.querySelector<HTMLElement>(".react-flow__viewport");
    if (!viewport) return undefined;
    const gather = snapshotGatherer(stage, viewport);
    let usable = true;
    await inSteps(
      [...viewport.querySelectorAll<HTMLElement>(nodeSelector)],
      adaptiveBatch(captureStepBudget, 256, 16),
      (elements) => {
        usable &&= gather.addNodes(elements.filter((element) => element.isConnected));
      },
    );
    if (!usable) return undefined;
    await inSteps([...viewport.querySelectorAll<SVGPathElement>(wireSelector)], adaptiveBatch(captureStepBudget, 1024, 64), (paths) => gather.addWires(paths.filter((path) => path.isConnected)));
    return gather.finish();
  } finally {
    hold.release();
  }
}
