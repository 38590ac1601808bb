// Draws a canvas snapshot into a PNG: the node copies and the wires laid out
// off-screen at their canvas places, drawn by html2canvas-pro (loaded on the
// first export only) at the export's scale. The copies are drawn a few at a
// time, in the order the renderer paints them, onto one drawing canvas, with
// a pause for the page between two batches: the picture is the one a single
// pass over all of them gives, while the page stays responsive, shows the
// progress and can stop the export.
import type { CanvasSnapshot } from "./canvasSnapshot";
import { scrollableSelector } from "./canvasSnapshot";
import type { PngExportSize } from "./pngExportSize";
import { adaptiveBatch, inSteps, pauseForPage, throwIfStopped } from "./exportSteps";
import { encodeCanvasPng } from "./pngEncode";
import { translate } from "../shell/i18n";

export const pngEncodeFailedMessage = "无法生成 PNG 图片。";
export const imageUnavailableForExport = "导出时无法读取此图片";
const imageFetchTimeout = 6000;
const pictureSelector = ".image-node-body img";
const styleSheetTimeout = 10000;

type Renderer = typeof import("html2canvas-pro").default;
let renderer: Promise<Renderer> | undefined;

function loadRenderer(): Promise<Renderer> {
  renderer ??= import("html2canvas-pro").then((module) => module.default).catch((error: unknown) => {
    renderer = undefined;
    throw error;
  });
  return renderer;
}

function isOtherOriginWeb(address: string): boolean {
  try {
    const url = new URL(address, location.href);
    return (url.protocol === "http:" || url.protocol === "https:") && url.origin !== location.origin;
  } catch {
    return false;
  }
}

async function inlineImage(image: HTMLImageElement, objectUrls: string[]): Promise<void> {
  try {
    const address = image.getAttribute("src") ?? "";
    if (isOtherOriginWeb(address)) {
      const response = await fetch(address, { referrerPolicy: "no-referrer", credentials: "omit", signal: AbortSignal.timeout(imageFetchTimeout) });
      if (!response.ok) throw new Error(String(response.status));
      const url = URL.createObjectURL(await response.blob());
      objectUrls.push(url);
      image.src = url;
    }
    await image.decode();
  } catch {
    const placeholder = document.createElement("span");
    placeholder.className = "image-placeholder";
    placeholder.textContent = translate(imageUnavailableForExport);
    image.replaceWith(placeholder);
  }
}

/**
 * Makes the pictures of image nodes in the container drawable: pictures of
 * other origins are fetched into object URLs (added to the list, revoked by
 * the caller), and a picture that cannot be had becomes a placeholder text.
 */
export async function inlineSnapshotImages(container: HTMLElement, objectUrls: string[]): Promise<void> {
  const images = [...container.querySelectorAll<HTMLImageElement>(pictureSelector)];
  await Promise.all(images.map((image) => inlineImage(image, objectUrls)));
}

/**
 * Waits until the style sheets of the renderer's copy of the page have
 * loaded: the copy loads them anew, and a copy drawn before they arrive is
 * drawn without the page's styles.
 */
function styleSheetsLoaded(copy: Document): Promise<unknown> {
  const pending = [...copy.querySelectorAll<HTMLLinkElement>('link[rel~="stylesheet"]')].filter((link) => link.sheet === null);
  return Promise.all(
    pending.map(
      (link) =>
        new Promise<void>((done) => {
          link.addEventListener("load", () => done(), { once: true });
          link.addEventListener("error", () => done(), { once: true });
          setTimeout(done, styleSheetTimeout);
        }),
    ),
  );
}

/**
 * Wires drawn in one picture. The web view's engine paints a picture of
 * wires in one go, about a third of a second for 1,500 wires on a big
 * export, so the wires are drawn as several pictures of this many each, in
 * their order, one picture per step.
 */
const wiresPerPicture = 200;

/** The wires as pictures of at most `perPicture` wires each, in their order, each the full size of the export. */
function wirePictures(snapshot: CanvasSnapshot, size: PngExportSize, origin: { x: number; y: number; width: number; height: number }, perPicture: number) {
  const defs = [...snapshot.wires.children].filter((child) => child.localName === "defs");
  const paths = [...snapshot.wires.children].filter((child) => child.localName !== "defs");
  const frame = snapshot.wires.cloneNode(false) as SVGSVGElement;
  frame.setAttribute("xmlns", "http://www.w3.org/2000/svg");
  frame.setAttribute("viewBox", `${origin.x} ${origin.y} ${origin.width} ${origin.height}`);
  frame.setAttribute("width", String(size.width));
  frame.setAttribute("height", String(size.height));
  const pictures: HTMLImageElement[] = [];
  for (let from = 0; from < paths.length; from += perPicture) {
    const svg = frame.cloneNode(false) as SVGSVGElement;
    svg.append(...defs.map((child) => child.cloneNode(true)), ...paths.slice(from, from + perPicture).map((child) => child.cloneNode(true)));
    const image = document.createElement("img");
    image.alt = "";
    image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(new XMLSerializer().serializeToString(svg));
    Object.assign(image.style, { position: "absolute", inset: "0", width: "100%", height: "100%", zIndex: "1" });
    pictures.push(image);
  }
  return pictures;
}

/** Milliseconds spent on each step of one export, for measuring. */
export interface SnapshotRenderTimings {
  /** Loading the renderer, laying the copy out, copying the nodes with pictures, decoding and fetching those pictures. */
  prepare: number;
  render: number;
  encode: number;
}

export interface SnapshotRenderOptions {
  /** Stops the export; the promise then fails with an "AbortError". */
  signal?: AbortSignal;
  /** Called with the share of the work done, from 0 to 1. */
  onProgress?: (done: number) => void;
  timings?: SnapshotRenderTimings;
}

/**
 * One thing painted on the picture: a node copy or the wires, with the
 * scroll offsets of its parts. A node's copy is made when first asked for,
 * so that copying the nodes is spread over the batches.
 */
export interface SnapshotItem {
  readonly element: HTMLElement;
  readonly zIndex: number;
  readonly scroll: [HTMLElement, { x: number; y: number }][];
  /** Whether the item shows pictures of image nodes. */
  readonly pictures: boolean;
  /** Whether the item is drawn in a step of its own (a picture of wires). */
  readonly alone?: boolean;
}

function nodeItem(node: CanvasSnapshot["nodes"][number], area: SnapshotLayout["area"]): SnapshotItem {
  let made: { element: HTMLElement; scroll: SnapshotItem["scroll"] } | undefined;
  const make = () => {
    if (made) return made;
    const copy = node.element.cloneNode(true) as HTMLElement;
    copy.style.position = "absolute";
    copy.style.left = `${node.x - area.x}px`;
    copy.style.top = `${node.y - area.y}px`;
    const parts = copy.querySelectorAll<HTMLElement>(scrollableSelector);
    const scroll: SnapshotItem["scroll"] = [];
    node.scroll.forEach((offset, index) => {
      if (parts[index]) scroll.push([parts[index], offset]);
    });
    made = { element: copy, scroll };
    return made;
  };
  return {
    get element() {
      return make().element;
    },
    get scroll() {
      return make().scroll;
    },
    zIndex: Number(node.element.style.zIndex) || 0,
    pictures: node.element.querySelector(pictureSelector) !== null,
  };
}

/**
 * Keeps what goes on in an off-screen part of the export (a batch put in or
 * taken out, a renderer's frame laid out) inside that part, with its layout
 * and painting contained. Without it every batch cost the editor's page a
 * redraw of its live canvas in the web view, about a third of the export's
 * time there.
 */
const contained = { contain: "strict" } as const;
/**
 * The same as a layer of its own, for the renderer's frames. Not for the
 * container: a layer of the whole picture's size, off the screen, had the
 * web view spend a quarter to half a second on the page's first drawing
 * after the export began.
 */
const ownLayer = { ...contained, willChange: "transform" } as const;

/**
 * What every export's off-screen container is put in: an element with the
 * canvas's classes, so the copies are styled as on the canvas, made at the
 * first export and never changed or taken out after; it has no box of its
 * own. The web view keeps memory for every new element with those classes
 * that copies are laid out under, and for every new inline style laid out
 * (see the node copies in canvasSnapshot.ts): with a container of its own
 * for each export, about 25 MiB a 500-node export.
 */
let stageHost: HTMLElement | undefined;

/** Puts the container of a snapshot's layout into the page, where it is drawn from. */
export function placeSnapshotContainer(container: HTMLElement): void {
  if (!stageHost?.isConnected) {
    stageHost = document.createElement("div");
    stageHost.className = "stage react-flow dark png-export-stage";
    stageHost.setAttribute("aria-hidden", "true");
    stageHost.inert = true;
    stageHost.style.display = "contents";
    document.body.append(stageHost);
  }
  stageHost.append(container);
}

/** The off-screen container of a snapshot and what is painted in it, in the renderer's painting order. */
export interface SnapshotLayout {
  container: HTMLElement;
  items: SnapshotItem[];
  /** The pictures of the wires, in their order. */
  wires: HTMLImageElement[];
  /** The drawing area in canvas units. */
  area: { x: number; y: number; width: number; height: number };
}

/**
 * Lays the snapshot out for drawing at the size: an empty off-screen
 * container and the copies to put in it, with the wires as pictures of at
 * most `perPicture` wires each.
 */
export function snapshotLayout(snapshot: CanvasSnapshot, size: PngExportSize, perPicture = wiresPerPicture): SnapshotLayout {
  const area = {
    x: snapshot.bounds.x - size.marginX / size.scale,
    y: snapshot.bounds.y - size.marginY / size.scale,
    width: size.width / size.scale,
    height: size.height / size.scale,
  };
  const container = document.createElement("div");
  container.setAttribute("aria-hidden", "true");
  container.inert = true;
  Object.assign(container.style, {
    position: "fixed",
    top: "0",
    left: `${-(area.width + 10)}px`,
    zIndex: "-1",
    overflow: "hidden",
    ...contained,
    width: `${area.width}px`,
    height: `${area.height}px`,
    background: snapshot.background,
  });
  const items = snapshot.nodes.map((node) => nodeItem(node, area));
  const wires = wirePictures(snapshot, size, area, perPicture);
  items.push(...wires.map((element) => ({ element, zIndex: 1, scroll: [], pictures: false, alone: true })));
  // Positioned boxes are painted by z-index, then in document order (a stable sort keeps it).
  items.sort((a, b) => a.zIndex - b.zIndex);
  return { container, items, wires, area };
}

/** Puts the items into the attached container and gives their parts their scroll offsets. */
export function showSnapshotItems(container: HTMLElement, items: SnapshotItem[]): void {
  container.replaceChildren(...items.map((item) => item.element));
  for (const item of items) {
    for (const [part, offset] of item.scroll) {
      part.scrollLeft = offset.x;
      part.scrollTop = offset.y;
    }
  }
}

/**
 * The page's style sheets as one text, in their order, for the renderer's
 * copies to take instead of loading each sheet anew; none when a sheet
 * cannot be read whole, applies to some media only, or names addresses of
 * its own (which the text would resolve against the page instead).
 */
export function pageStyleText(): string | undefined {
  const parts: string[] = [];
  for (const sheet of document.styleSheets) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      return undefined;
    }
    if (sheet.disabled || (sheet.media.length > 0 && sheet.media.mediaText !== "all")) return undefined;
    for (const rule of rules) {
      if (sheet.href !== null && rule.cssText.includes("url(")) return undefined;
      parts.push(rule.cssText);
    }
  }
  return parts.join("\n");
}

/**
 * The renderer's options for drawing the container onto the canvas at the
 * size. With the page's style text its copies take that text in place of the
 * page's style sheets; otherwise they load the sheets anew and are drawn once
 * the sheets have arrived.
 */
export function snapshotRenderOptions(container: HTMLElement, canvas: HTMLCanvasElement, size: PngExportSize, area: SnapshotLayout["area"], styleText?: string) {
  return {
    canvas,
    width: area.width,
    height: area.height,
    scale: size.scale,
    logging: false,
    onclone: async (copy: Document) => {
      if (styleText === undefined) return styleSheetsLoaded(copy);
      const style = copy.createElement("style");
      style.textContent = styleText;
      copy.head.append(style);
    },
    // The renderer copies the whole page before drawing; the container (and what holds it) is all it needs of the body.
    ignoreElements: (element: Element) => {
      const parent = element.parentElement;
      if (parent === element.ownerDocument.body || parent === container.parentElement) return !element.contains(container);
      if (styleText === undefined || parent !== element.ownerDocument.head) return false;
      return element.tagName === "STYLE" || (element.tagName === "LINK" && /\bstylesheet\b/i.test(element.getAttribute("rel") ?? ""));
    },
  };
}

/**
 * Milliseconds that one step of the renderer (copying a batch into its
 * frame, or reading and drawing it) may take, so that the page is never held
 * up for long. Each step also costs the renderer's frame (and, where the
 * canvas is drawn through OpenGL, its painting), whatever the batch: batches
 * grow while their steps stay well within this and shrink when a step goes
 * over it. A batch is drawn some steps after it was copied, so a drawing
 * step may run over before the size catches up.
 */
const stepBudget = 100;
const largestBatch = 64;
/**
 * Batches copied ahead of the one being drawn: the renderer waits for each
 * copy's frame to load, and the page copies the next batches meanwhile.
 */
const batchesAhead = 3;

/**
 * Bytes the export asks for after each batch is drawn. Each batch leaves the
 * renderer's copy of the page (a frame with its own document and script
 * globals) to the garbage collector, which goes by the script's own
 * allocations and would let dozens of those copies pile up over a long
 * export; an allocation of this size has it collect them as the export goes.
 */
const collectorNudge = 64 << 20;

/**
 * Asks for the nudge's bytes and lets go of them at once: the collector
 * counts them all the same. A buffer left for the collector instead keeps its
 * memory until a collection, and the web view's process held every nudge
 * since the last one (hundreds of megabytes over back-to-back exports).
 */
function nudgeCollector(): void {
  new ArrayBuffer(collectorNudge).transfer(0);
}

/** The items from `from` on drawn in one step: at most `size` of them, and an item drawn alone by itself. */
export function nextBatch<T extends { readonly alone?: boolean }>(items: readonly T[], from: number, size: number): T[] {
  if (items[from]?.alone) return [items[from]];
  let end = from;
  while (end < items.length && end - from < size && !items[end].alone) end += 1;
  return items.slice(from, end);
}

/**
 * Has the canvas paint what was drawn on it so far. Where the web view's
 * engine draws a canvas through OpenGL, it records the drawing and paints it
 * at the page's next rendering, a task the export's steps do not see;
 * reading a pixel paints it at once, so that a step's time is the whole of
 * its work and the next batch is sized by it.
 */
function paintNow(context: CanvasRenderingContext2D): void {
  context.getImageData(0, 0, 1, 1);
}

/** Rows of the picture that take their memory in one piece (see `touchCanvas`): 1.5 MiB at 6,000 pixels wide. */
const touchRows = 64;

/**
 * Has the drawing canvas take its memory a few rows at a time, in short
 * steps, before the first batch is drawn. The web view's engine gives a new
 * canvas memory that the system supplies a page at a time as it is first
 * written, and the first batch fills the background over the whole picture:
 * for a 6063 × 2767 picture on a virtual machine that fill took a third of a
 * second in one step. Clearing the rows of a canvas not yet drawn on leaves
 * its pixels as they are.
 */
async function touchCanvas(context: CanvasRenderingContext2D, size: PngExportSize, signal: AbortSignal | undefined): Promise<void> {
  const rows = Array.from({ length: Math.ceil(size.height / touchRows) }, (_, index) => index * touchRows);
  await inSteps(rows, adaptiveBatch(stepBudget, rows.length), (part) => {
    throwIfStopped(signal);
    context.clearRect(0, part[0], size.width, Math.min(part.length * touchRows, size.height - part[0]));
    paintNow(context);
  });
}

/** The share of the progress that drawing takes; encoding takes the rest. */
const drawnShare = 0.9;

/** The snapshot drawn at the size's scale with its margins, as PNG bytes. */
export async function renderSnapshotPng(snapshot: CanvasSnapshot, size: PngExportSize, options: SnapshotRenderOptions = {}): Promise<Blob> {
  const { signal, onProgress, timings } = options;
  let mark = performance.now();
  const lap = (step: keyof SnapshotRenderTimings) => {
    const now = performance.now();
    if (timings) timings[step] = now - mark;
    mark = now;
  };
  const html2canvas = await loadRenderer();
  throwIfStopped(signal);
  const { container, items, wires, area } = snapshotLayout(snapshot, size);
  const holder = document.createElement("div");
  holder.append(...items.filter((item) => item.pictures).map((item) => item.element));

  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const objectUrls: string[] = [];
  const batches: Promise<unknown>[] = [];
  // The renderer's frames, of which a stopped batch leaves its own behind.
  const frames = document.createElement("div");
  frames.setAttribute("aria-hidden", "true");
  Object.assign(frames.style, { position: "fixed", left: "0", top: "0", width: "0", height: "0", overflow: "hidden", ...ownLayer });
  placeSnapshotContainer(container);
  document.body.append(frames);
  try {
    await Promise.all(wires.map((picture) => picture.decode()));
    await inlineSnapshotImages(holder, objectUrls);
    lap("prepare");
    throwIfStopped(signal);
    const context = canvas.getContext("2d");
    if (!context) throw new Error(pngEncodeFailedMessage);
    await touchCanvas(context, size, signal);
    const background = container.style.background;
    const styleText = pageStyleText();
    // Drawing a batch costs more than copying it: each step has its own
    // size, and a batch takes the smaller, so that a cheap copy does not
    // grow the batches its drawing cannot take.
    const copying = adaptiveBatch(stepBudget, largestBatch);
    const drawing = adaptiveBatch(stepBudget, largestBatch);
    let drawn = 0;
    let previous: Promise<unknown> = Promise.resolve();
    // The steps (copying a batch, drawing a batch) run one at a time, each in
    // a task of its own started after the one before it ended: at most one
    // step is waiting to run at any time, so the page always gets its turn
    // between two of them.
    let turn: Promise<unknown> = Promise.resolve();
    const inTurn = (step: () => void) => {
      const run = turn.then(pauseForPage).then(step);
      turn = run.catch(() => undefined);
      return run;
    };
    for (let done = 0; done < items.length; ) {
      let batchDrawn: Promise<void> = Promise.resolve();
      await inTurn(() => {
        throwIfStopped(signal);
        const batch = nextBatch(items, done, Math.min(copying.size, drawing.size));
        done += batch.length;
        const copyStart = performance.now();
        showSnapshotItems(container, batch);
        // The first batch paints the background; the later ones paint over what is there.
        container.style.background = batches.length === 0 ? background : "transparent";
        const before = previous;
        let drawStart = 0;
        // The renderer copies the batch now and draws it once the batches before it are drawn.
        const options = snapshotRenderOptions(container, canvas, size, area, styleText);
        batchDrawn = html2canvas(container, {
          ...options,
          ...(batches.length === 0 ? {} : { backgroundColor: null }),
          signal,
          iframeContainer: frames,
          onclone: async (copy: Document) => {
            await options.onclone(copy);
            await before;
            // One turn more before the drawing: a step set up from here, as the
            // frame has loaded, ran right after the page's rendering of that
            // frame, and the web view held the page through both at once.
            await inTurn(() => throwIfStopped(signal));
            // The drawing follows in the task that this step starts.
            await inTurn(() => {
              throwIfStopped(signal);
              context.setTransform(1, 0, 0, 1, 0, 0);
              drawStart = performance.now();
            });
          },
        }).then(() => {
          paintNow(context);
          // A picture of wires says nothing of what node copies cost.
          if (!batch[0].alone) drawing.measured(performance.now() - drawStart, batch.length);
          nudgeCollector();
          drawn += batch.length;
          onProgress?.((drawn / items.length) * drawnShare);
        });
        if (!batch[0].alone) copying.measured(performance.now() - copyStart, batch.length);
      });
      // A failure is taken up where the batches are awaited; a stop may come before.
      batchDrawn.catch(() => undefined);
      batches.push(batchDrawn);
      previous = batchDrawn;
      if (batches.length > batchesAhead) await batches[batches.length - 1 - batchesAhead];
      throwIfStopped(signal);
    }
    await Promise.all(batches);
    container.replaceChildren();
    lap("render");
    // The last batch's drawing has had its step: the encoding reads its first rows in one of its own.
    await pauseForPage();
    throwIfStopped(signal);
    const png = await encodeCanvasPng(context, { signal, onProgress: (encoded) => onProgress?.(drawnShare + encoded * (1 - drawnShare)) }).catch((error: unknown) => {
      throwIfStopped(signal);
      throw new Error(pngEncodeFailedMessage, { cause: error });
    });
    lap("encode");
    return png;
  } finally {
    // Batches still under way end at the stop before they are cleaned up after.
    await Promise.allSettled(batches);
    container.remove();
    frames.remove();
    for (const url of objectUrls) URL.revokeObjectURL(url);
    canvas.width = 0;
    canvas.height = 0;
  }
}
