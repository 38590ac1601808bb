// The PNG export measured on the canvas test page: the whole export of a
// generated canvas (copy, layout, render, encode and the save body) against
// html2canvas-pro drawing the canvas's own elements at the same size, and
// what five exports of a 200-node canvas leave behind. With ?auto=N the page loads N nodes, runs
// the rounds and posts its figures to /__bench/result.
import "./canvas/main.tsx";
import html2canvas from "html2canvas-pro";
import type { GraphSpec, WireSpec } from "./canvas/fixtures";
import { showEveryCard } from "../src/canvas/stageCulling";
import { pngExportBody } from "../src/document/files";
import { captureCanvasSnapshot, takeCanvasSnapshot } from "../src/media/canvasSnapshot";
import { computePngExportSize, type PngExportSize } from "../src/media/pngExportSize";
import { renderSnapshotPng, type SnapshotRenderTimings } from "../src/media/snapshotRender";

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
const frame = () => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
const stage = () => document.querySelector<HTMLElement>(".stage")!;
const heap = () => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0;

/** Tells the benchmark which step runs now, so that it can tell the peak memory of each. */
function phase(name: "export" | "baseline" | "other") {
  if (auto > 0) void fetch("/__bench/progress", { method: "POST", body: name });
}

/**
 * Watches the page's event loop from now on: the longest time, in ms, that a
 * zero-delay timer waited to run (the longest task in between, as both
 * engines can tell).
 */
function watchLongestTask(): () => number {
  let longest = 0;
  let last = performance.now();
  let running = true;
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  return () => {
    running = false;
    return longest;
  };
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
  if (measured) phase("export");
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
  phase("other");
  return { capture, captureLongestTask, ...timings, transfer, total, width: size.width, height: size.height, bytes: body.length, heapPeak, longestTask: longest };
}

/** html2canvas-pro drawing the live canvas, laid out at the export's size, into a canvas of that size, then encoded. */
async function renderOwnElements(size: PngExportSize, bounds: { x: number; y: number }): Promise<{ time: number; longestTask: number }> {
  const element = stage();
  const width = size.width / size.scale;
  const height = size.height / size.scale;
  const saved = element.getAttribute("style");
  Object.assign(element.style, { position: "fixed", left: "0", top: "0", width: `${width}px`, height: `${height}px`, zIndex: "-1" });
  window.harness.instance()!.setViewport({ x: -(bounds.x - size.marginX / size.scale), y: -(bounds.y - size.marginY / size.scale), zoom: 1 });
  await frame();
  await frame();
  phase("baseline");
  await frame();
  const longestTask = watchLongestTask();
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const start = performance.now();
  await html2canvas(element, { canvas, width, height, scale: size.scale, logging: false });
  await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  const took = performance.now() - start;
  const longest = longestTask();
  phase("other");
  canvas.width = 0;
  canvas.height = 0;
  if (saved === null) element.removeAttribute("style");
  else element.setAttribute("style", saved);
  await frame();
  return { time: took, longestTask: longest };
}

/** Shows a generated graph and waits until the canvas has drawn and measured every one of its nodes and frames. */
async function loadCanvas(count: number, wires: number, frames: number) {
  await loadSpec(window.harness.generated(count, wires, frames));
}

/** Six cards spread so wide that the picture is the widest the limits allow: 8192 × about 2048 pixels. */
const wideCanvas: GraphSpec = {
  nodes: Array.from({ length: 6 }, (_, index) => ({ id: `wide${index}`, x: index * 800, y: (index % 2) * 950, inputs: ["list"], outputs: ["list"] })),
  wires: Array.from({ length: 5 }, (_, index): WireSpec => [`wide-wire${index}`, `wide${index}`, 0, `wide${index + 1}`, 0]),
};

async function loadSpec(spec: GraphSpec) {
  window.harness.load(spec);
  for (let tries = 0; tries < 6000; tries += 1) {
    const nodes = document.querySelectorAll(".react-flow__node");
    if (nodes.length === spec.nodes.length && [...nodes].every((node) => (node as HTMLElement).style.visibility !== "hidden")) return;
    await frame();
  }
  throw new Error("the canvas did not finish drawing");
}

async function run(count: number, rounds: number) {
  await loadCanvas(count, 1500, 40);
  await frame();
  const exports: ExportFigures[] = [];
  const baseline: { time: number; longestTask: number }[] = [];
  // The exports first, then the baselines: memory a process once took is rarely given back.
  for (let round = 0; round < rounds; round += 1) exports.push(await exportOnce());
  for (let round = 0; round < rounds; round += 1) {
    const resume = showEveryCard(stage());
    const snapshot = captureCanvasSnapshot(stage())!;
    resume();
    const size = computePngExportSize(snapshot.bounds, 8, 8)!;
    baseline.push(await renderOwnElements(size, snapshot.bounds));
  }
  // A small canvas exported at 8192 pixels wide.
  await loadSpec(wideCanvas);
  await frame();
  const wide = await exportOnce(false);
  const resume = showEveryCard(stage());
  const wideSnapshot = captureCanvasSnapshot(stage())!;
  resume();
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
