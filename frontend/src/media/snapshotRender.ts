// Draws a canvas snapshot into a PNG: the node copies and the wires laid out
// off-screen at their canvas places, drawn by html2canvas-pro (loaded on the
// first export only) at the export's scale.
import type { CanvasSnapshot } from "./canvasSnapshot";
import { scrollableSelector } from "./canvasSnapshot";
import type { PngExportSize } from "./pngExportSize";
import { translate } from "../shell/i18n";

export const pngEncodeFailedMessage = "无法生成 PNG 图片。";
export const imageUnavailableForExport = "导出时无法读取此图片";
const imageFetchTimeout = 6000;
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
  const images = [...container.querySelectorAll<HTMLImageElement>(".image-node-body img")];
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

function wiresImage(snapshot: CanvasSnapshot, size: PngExportSize, origin: { x: number; y: number; width: number; height: number }) {
  const svg = snapshot.wires.cloneNode(true) as SVGSVGElement;
  svg.setAttribute("xmlns", "http://www.w3.org/2000/svg");
  svg.setAttribute("viewBox", `${origin.x} ${origin.y} ${origin.width} ${origin.height}`);
  svg.setAttribute("width", String(size.width));
  svg.setAttribute("height", String(size.height));
  const image = document.createElement("img");
  image.alt = "";
  image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(new XMLSerializer().serializeToString(svg));
  Object.assign(image.style, { position: "absolute", inset: "0", width: "100%", height: "100%", zIndex: "1" });
  return image;
}

/** Milliseconds spent on each step of one export, for measuring. */
export interface SnapshotRenderTimings {
  /** Loading the renderer, laying the copy out, decoding and fetching its pictures. */
  prepare: number;
  render: number;
  encode: number;
}

/** The snapshot drawn at the size's scale with its margins, as PNG bytes. */
export async function renderSnapshotPng(snapshot: CanvasSnapshot, size: PngExportSize, timings?: SnapshotRenderTimings): Promise<Blob> {
  let mark = performance.now();
  const lap = (step: keyof SnapshotRenderTimings) => {
    const now = performance.now();
    if (timings) timings[step] = now - mark;
    mark = now;
  };
  const html2canvas = await loadRenderer();
  const area = {
    x: snapshot.bounds.x - size.marginX / size.scale,
    y: snapshot.bounds.y - size.marginY / size.scale,
    width: size.width / size.scale,
    height: size.height / size.scale,
  };

  const container = document.createElement("div");
  container.className = "stage react-flow dark png-export-stage";
  container.setAttribute("aria-hidden", "true");
  container.inert = true;
  Object.assign(container.style, {
    position: "fixed",
    top: "0",
    left: `${-(area.width + 10)}px`,
    zIndex: "-1",
    overflow: "hidden",
    width: `${area.width}px`,
    height: `${area.height}px`,
    background: snapshot.background,
  });
  const scrolled: [HTMLElement, { x: number; y: number }][] = [];
  for (const node of snapshot.nodes) {
    const copy = node.element.cloneNode(true) as HTMLElement;
    copy.style.position = "absolute";
    copy.style.left = `${node.x - area.x}px`;
    copy.style.top = `${node.y - area.y}px`;
    const parts = copy.querySelectorAll<HTMLElement>(scrollableSelector);
    node.scroll.forEach((offset, index) => {
      if (parts[index]) scrolled.push([parts[index], offset]);
    });
    container.append(copy);
  }
  const wires = wiresImage(snapshot, size, area);
  container.append(wires);

  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const objectUrls: string[] = [];
  document.body.append(container);
  try {
    for (const [part, offset] of scrolled) {
      part.scrollLeft = offset.x;
      part.scrollTop = offset.y;
    }
    await wires.decode();
    await inlineSnapshotImages(container, objectUrls);
    lap("prepare");
    await html2canvas(container, { canvas, width: area.width, height: area.height, scale: size.scale, logging: false, onclone: styleSheetsLoaded });
    lap("render");
    const png = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
    lap("encode");
    if (!png) throw new Error(pngEncodeFailedMessage);
    return png;
  } finally {
    container.remove();
    for (const url of objectUrls) URL.revokeObjectURL(url);
    canvas.width = 0;
    canvas.height = 0;
  }
}
