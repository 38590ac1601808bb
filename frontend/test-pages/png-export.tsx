// The PNG export on the canvas test page: the export as the editor runs it
// (the copy taken over several tasks, drawn in batches, with progress and a
// stop) next to a copy taken at once drawn by html2canvas-pro in one pass
// over all its copies, and the pixels in which the two pictures differ.
import "./canvas/main.tsx";
import html2canvas from "html2canvas-pro";
import { captureCanvasSnapshot, takeCanvasSnapshot } from "../src/media/canvasSnapshot";
import { computePngExportSize } from "../src/media/pngExportSize";
import { placeSnapshotContainer, renderSnapshotPng, showSnapshotItems, snapshotLayout, snapshotRenderOptions } from "../src/media/snapshotRender";
import { stage } from "./png-export-baseline";

function snapshotNow() {
  const snapshot = captureCanvasSnapshot(stage());
  if (!snapshot) throw new Error("nothing to export");
  return { snapshot, size: computePngExportSize(snapshot.bounds, 8, 8)! };
}

/** The snapshot drawn in one pass of the renderer over a copy of the whole page, as PNG bytes. */
async function onePass(): Promise<Blob> {
  const { snapshot, size } = snapshotNow();
  // The wires as one picture, as the renderer would draw them.
  const { container, items, wires, area } = snapshotLayout(snapshot, size, Infinity);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  placeSnapshotContainer(container);
  try {
    showSnapshotItems(container, items);
    await Promise.all(wires.map((picture) => picture.decode()));
    await Promise.all([...container.querySelectorAll("img")].map((image) => image.decode().catch(() => undefined)));
    // The renderer's plain way: a copy of the whole page, its style sheets loaded anew.
    await html2canvas(container, { ...snapshotRenderOptions(container, canvas, size, area), ignoreElements: undefined });
    return await new Promise<Blob>((resolve, reject) => canvas.toBlob((png) => (png ? resolve(png) : reject(new Error("no PNG"))), "image/png"));
  } finally {
    container.remove();
  }
}

async function pixels(png: Blob) {
  const bitmap = await createImageBitmap(png);
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d")!;
  context.drawImage(bitmap, 0, 0);
  return { width: bitmap.width, height: bitmap.height, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
}

/**
 * The export as the editor runs it (the copy taken over several tasks, drawn
 * in batches) against the one pass over a copy taken at once: both sizes,
 * and how many pixels differ.
 */
async function compare() {
  const progress: number[] = [];
  // Far marks taken off while the copy is taken: restyling the far cards for it leaves the web view's process larger each time.
  let marksLifted = 0;
  const countLifted = (records: MutationRecord[]) => (marksLifted += records.filter((record) => record.oldValue !== null).length);
  const marks = new MutationObserver(countLifted);
  marks.observe(stage(), { subtree: true, attributeFilter: ["data-far"], attributeOldValue: true });
  const snapshot = await takeCanvasSnapshot(stage());
  countLifted(marks.takeRecords());
  marks.disconnect();
  if (!snapshot) throw new Error("nothing to export");
  const size = computePngExportSize(snapshot.bounds, 8, 8)!;
  const exported = await pixels(await renderSnapshotPng(snapshot, size, { onProgress: (done) => progress.push(done) }));
  const reference = await pixels(await onePass());
  let different = 0;
  if (exported.width === reference.width && exported.height === reference.height) {
    for (let at = 0; at < exported.data.length; at += 4) {
      if (exported.data[at] !== reference.data[at] || exported.data[at + 1] !== reference.data[at + 1] || exported.data[at + 2] !== reference.data[at + 2] || exported.data[at + 3] !== reference.data[at + 3]) different += 1;
    }
  }
  return { exported: [exported.width, exported.height], reference: [reference.width, reference.height], different, progress, marksLifted };
}

/**
 * Copies of the canvas taken one after another: a node whose title changed,
 * or whose field took another value, is copied anew; one left as it was is
 * copied as before.
 */
async function copyAgain() {
  const take = async () => (await takeCanvasSnapshot(stage()))!.nodes.map((node) => node.element);
  const [changed, kept] = [...stage().querySelectorAll<HTMLElement>(".react-flow__node:has(.task-title)")];
  const copyOf = (copies: HTMLElement[], node: HTMLElement) => copies.find((copy) => copy.dataset.id === node.dataset.id)!;
  const title = (copy: HTMLElement) => copy.querySelector(".task-title")!.textContent;
  const first = await take();
  changed.querySelector(".task-title")!.textContent = "Renamed";
  const second = await take();
  const field = document.createElement("input");
  changed.querySelector(".task-card")!.append(field);
  field.value = "typed";
  const third = await take();
  field.value = "typed again";
  const fourth = await take();
  field.remove();
  const value = (copy: HTMLElement) => copy.querySelector("input")!.value;
  return {
    titles: [title(copyOf(first, changed)), title(copyOf(second, changed))],
    values: [value(copyOf(third, changed)), value(copyOf(fourth, changed))],
    keptSame: copyOf(first, kept) === copyOf(fourth, kept),
  };
}

declare global {
  interface Window {
    pngCheck: { compare: typeof compare; copyAgain: typeof copyAgain };
  }
}
window.pngCheck = { compare, copyAgain };
