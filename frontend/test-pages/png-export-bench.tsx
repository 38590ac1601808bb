// The PNG export measured on the canvas test page: the whole export of a
// generated canvas (copy, layout, render, encode and the save body) with its
// longest task and peak memory, against html2canvas-pro drawing the canvas's
// own elements at the same size; the same for a small canvas exported 8192
// pixels wide; and what five exports of a 200-node canvas leave behind. With
// ?auto=N the page loads N nodes, runs the rounds and posts its figures to
// /__bench/result.
import "./canvas/main.tsx";
import { showEveryCard } from "../src/canvas/stageCulling";
import { pngExportBody } from "../src/document/files";
import { captureCanvasSnapshot, takeCanvasSnapshot } from "../src/media/canvasSnapshot";
import { computePngExportSize, type PngExportSize } from "../src/media/pngExportSize";
import { renderSnapshotPng, type SnapshotRenderTimings } from "../src/media/snapshotRender";
import { frame, loadSpec, renderOwnElements as ownElements, stage, watchLongestTask, wideCanvas } from "./png-export-baseline";

// What the export leaves behind: object URLs not revoked, drawing canvases still holding pixels.
const liveUrls = new Set<string>();
const createUrl = URL.createObjectURL.bind(URL);
const revokeUrl = URL.revokeObjectURL.bind(URL);
URL.createObjectURL = (block: Blob | MediaSource) => {
  const url = createUrl(block);
  liveUrls.add(url);
  return url;
};
URL.revokeObjectURL = (url: string) => {
  liveUrls.delete(url);
  revokeUrl(url);
};
const canvases: WeakRef<HTMLCanvasElement>[] = [];
const createElement = document.createElement.bind(document);
document.createElement = ((name: string, options?: ElementCreationOptions) => {
  const element = createElement(name, options);
  if (element instanceof HTMLCanvasElement) canvases.push(new WeakRef(element));
  return element;
}) as typeof document.createElement;

/** Canvases outside the page that still hold pixels (kept alive by someone, or not yet collected). */
function detachedCanvases(): number {
  return canvases.filter((ref) => {
    const canvas = ref.deref();
    return canvas !== undefined && !canvas.isConnected && canvas.width * canvas.height > 0;
  }).length;
}

/** The canvas of the five exports whose leftovers are counted. */
const leakCheckNodes = 200;

const auto = Number(new URLSearchParams(location.search).get("auto"));
const heap = () => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0;

/**
 * Tells the benchmark which step runs now, so that it can tell the peak
 * memory of each; awaited where the next step follows at once, so that the
 * two reach it in order.
 */
async function phase(name: "export" | "baseline" | "other") {
  if (auto > 0) await fetch("/__bench/progress", { method: "POST", body: name });
}

interface ExportFigures extends SnapshotRenderTimings {
  capture: number;
  /** The longest task while the copy was taken. */
  captureLongestTask: number;
  transfer: number;
  total: number;
  width: number;
  height: number;
  bytes: number;
  heapPeak: number;
  longestTask: number;
}

/** One export; the exports of the leftover check say nothing of their memory. */
async function exportOnce(measured = true): Promise<ExportFigures> {
  if (measured) await phase("export");
  await frame();
  const start = performance.now();
  // The copy is taken over several tasks when the dialog opens, then the export runs from the press on Export.
  const captureTask = watchLongestTask();
  const snapshot = await takeCanvasSnapshot(stage());
  const capture = performance.now() - start;
  const captureLongestTask = captureTask();
  const longestTask = watchLongestTask();
  if (!snapshot) throw new Error("nothing to export");
  const size = computePngExportSize(snapshot.bounds, 8, 8)!;
  const timings: SnapshotRenderTimings = { prepare: 0, render: 0, encode: 0 };
  let heapPeak = heap();
  const png = await renderSnapshotPng(snapshot, size, { timings });
  heapPeak = Math.max(heapPeak, heap());
  const sending = performance.now();
  const body = pngExportBody({ filename: "bench.png", language: "en" }, new Uint8Array(await png.arrayBuffer()));
  const transfer = performance.now() - sending;
  heapPeak = Math.max(heapPeak, heap());
  const total = performance.now() - start;
  const longest = longestTask();
  if (measured) await phase("other");
  return { capture, captureLongestTask, ...timings, transfer, total, width: size.width, height: size.height, bytes: body.length, heapPeak, longestTask: longest };
}

const renderOwnElements = (size: PngExportSize, bounds: { x: number; y: number }) => ownElements(size, bounds, (name) => void phase(name));

/** Shows a generated graph and waits until the canvas has drawn and measured every one of its nodes and frames. */
async function loadCanvas(count: number, wires: number, frames: number) {
  await loadSpec(window.harness.generated(count, wires, frames));
}

async function run(count: number, rounds: number) {
  await loadCanvas(count, 1500, 40);
  await frame();
  const exports: ExportFigures[] = [];
  const baseline: { time: number; longestTask: number }[] = [];
  // The exports first, then the baselines: memory a process once took is rarely given back.
  for (let round = 0; round < rounds; round += 1) exports.push(await exportOnce());
  for (let round = 0; round < rounds; round += 1) {
    const snapshot = captureCanvasSnapshot(stage())!;
    const size = computePngExportSize(snapshot.bounds, 8, 8)!;
    baseline.push(await renderOwnElements(size, snapshot.bounds));
  }
  // A small canvas exported at 8192 pixels wide.
  await loadSpec(wideCanvas);
  await frame();
  const wide = await exportOnce(false);
  const wideSnapshot = captureCanvasSnapshot(stage())!;
  const wideBaseline = await renderOwnElements(computePngExportSize(wideSnapshot.bounds, 8, 8)!, wideSnapshot.bounds);
  // Five more exports of a smaller canvas, then what they left behind.
  await loadCanvas(leakCheckNodes, 150, 4);
  await frame();
  for (let index = 0; index < 5; index += 1) await exportOnce(false);
  (globalThis as { gc?: () => void }).gc?.();
  await frame();
  return { count, exports, baseline, wide, wideBaseline, liveObjectUrls: liveUrls.size, detachedCanvases: detachedCanvases(), viewport: [innerWidth, innerHeight] };
}

const parts = { showEveryCard, captureCanvasSnapshot, takeCanvasSnapshot, computePngExportSize, renderSnapshotPng, stage };

declare global {
  interface Window {
    pngBench: { run: typeof run; load: typeof loadCanvas; exportOnce: typeof exportOnce; parts: typeof parts };
  }
}
window.pngBench = { run, load: loadCanvas, exportOnce, parts };

if (auto > 0) {
  const rounds = Number(new URLSearchParams(location.search).get("rounds") ?? "3");
  const post = (figures: unknown) => fetch("/__bench/result", { method: "POST", body: JSON.stringify(figures) });
  // The canvas page mounts first.
  setTimeout(() => {
    run(auto, rounds).then(post, (error: unknown) => post({ error: String(error) }));
  }, 500);
}
