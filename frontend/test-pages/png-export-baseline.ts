// What the PNG export benchmarks measure the export against, on the canvas
// test page (in a browser, and in the desktop web view's canvas harness):
// html2canvas-pro drawing the canvas's own elements at the export's size and
// encoding them, the longest task meanwhile, and the small wide canvas whose
// picture is the widest the limits allow.
import html2canvas from "html2canvas-pro";
import type { GraphSpec, WireSpec } from "./canvas/fixtures";
import type { PngExportSize } from "../src/media/pngExportSize";

export const frame = () => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
export const stage = () => document.querySelector<HTMLElement>(".stage")!;

/**
 * Watches the page's event loop from now on: the longest time, in ms, that a
 * zero-delay timer waited to run (the longest task in between, as both
 * engines can tell).
 */
export function watchLongestTask(): () => number {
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

/**
 * html2canvas-pro drawing the live canvas, laid out at the export's size,
 * into a canvas of that size, then encoded. `onStep` is told when the
 * baseline's own step starts ("baseline") and ends ("other").
 */
export async function renderOwnElements(
  size: PngExportSize,
  bounds: { x: number; y: number },
  onStep: (name: "baseline" | "other") => void = () => undefined,
): Promise<{ time: number; longestTask: number }> {
  const element = stage();
  const width = size.width / size.scale;
  const height = size.height / size.scale;
  const saved = element.getAttribute("style");
  Object.assign(element.style, { position: "fixed", left: "0", top: "0", width: `${width}px`, height: `${height}px`, zIndex: "-1" });
  window.harness.instance()!.setViewport({ x: -(bounds.x - size.marginX / size.scale), y: -(bounds.y - size.marginY / size.scale), zoom: 1 });
  await frame();
  await frame();
  onStep("baseline");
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
  onStep("other");
  canvas.width = 0;
  canvas.height = 0;
  if (saved === null) element.removeAttribute("style");
  else element.setAttribute("style", saved);
  await frame();
  return { time: took, longestTask: longest };
}

/** Six cards spread so wide that the picture is the widest the limits allow: 8192 × about 2048 pixels. */
export const wideCanvas: GraphSpec = {
  nodes: Array.from({ length: 6 }, (_, index) => ({ id: `wide${index}`, x: index * 800, y: (index % 2) * 950, inputs: ["list"], outputs: ["list"] })),
  wires: Array.from({ length: 5 }, (_, index): WireSpec => [`wide-wire${index}`, `wide${index}`, 0, `wide${index + 1}`, 0]),
};

/** Shows a graph and waits until the canvas has drawn and measured every one of its nodes and frames. */
export async function loadSpec(spec: GraphSpec) {
  window.harness.load(spec);
  for (let tries = 0; tries < 6000; tries += 1) {
    const nodes = document.querySelectorAll(".react-flow__node");
    if (nodes.length === spec.nodes.length && [...nodes].every((node) => (node as HTMLElement).style.visibility !== "hidden")) return;
    await frame();
  }
  throw new Error("the canvas did not finish drawing");
}
