// Encodes a drawn canvas as an 8-bit RGBA PNG a band of rows at a time: the
// page reads the rows band by band, with a pause for the page in between,
// and hands them to a worker that filters and compresses them meanwhile, so
// that even the largest picture never holds the page up for long and the
// encoding can be stopped.
import { nextPageTurn } from "../document/files/pageTurn";
import { stopError, throwIfStopped } from "./exportSteps";
import { pngChunk } from "./pngChunks";
import type { DeflateAnswer, DeflateRequest } from "./pngDeflate.worker";

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
/** Bytes of pixels read and handed over in one step. */
const bandBytes = 1 << 22;
/** Bands handed over and not yet compressed, at most. */
const bandsAhead = 3;

function header(width: number, height: number): Uint8Array {
  const data = new Uint8Array(13);
  const view = new DataView(data.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  data.set([8, 6, 0, 0, 0], 8); // 8 bits per sample, RGBA, deflate, adaptive filtering, no interlace
  return data;
}

// A worker started ahead of the encoding, so that its script is loaded by then.
let spare: Worker | undefined;
const startWorker = () => new Worker(new URL("./pngDeflate.worker.ts", import.meta.url), { type: "module" });

/** Starts the encoder's worker ahead of an encoding (when an export begins). */
export function preparePngEncoder(): void {
  spare ??= startWorker();
}

function takeWorker(): Worker {
  const worker = spare ?? startWorker();
  spare = undefined;
  return worker;
}

export interface PngEncodeOptions {
  signal?: AbortSignal;
  /** Called with the share of the rows encoded, from 0 to 1. */
  onProgress?: (done: number) => void;
}

/** The pixels of the drawing context's canvas as a PNG file. */
export async function encodeCanvasPng(context: CanvasRenderingContext2D, { signal, onProgress }: PngEncodeOptions = {}): Promise<Blob> {
  const { width, height } = context.canvas;
  const stride = width * 4;
  const bandRows = Math.max(1, Math.floor(bandBytes / stride));
  const worker = takeWorker();
  const send = (request: DeflateRequest, transfer: Transferable[] = []) => worker.postMessage(request, transfer);
  let taken = 0;
  let sent = 0;
  let wake: (() => void) | undefined;
  let failure: Error | undefined;
  let finish: ((chunks: Uint8Array<ArrayBuffer>[]) => void) | undefined;
  const done = new Promise<Uint8Array<ArrayBuffer>[]>((resolve) => (finish = resolve));
  const fail = (error: Error) => {
    failure ??= error;
    wake?.();
    finish?.([]);
  };
  worker.onmessage = ({ data }: MessageEvent<DeflateAnswer>) => {
    if (data.kind === "taken") {
      taken += data.rows;
      onProgress?.(taken / height);
      wake?.();
    } else if (data.kind === "done") finish?.(data.chunks);
    else fail(new Error(data.message));
  };
  worker.onerror = (event) => fail(new Error(event.message || "the PNG encoder failed"));
  const onStop = () => fail(stopError(signal!));
  signal?.addEventListener("abort", onStop);
  const check = () => {
    throwIfStopped(signal);
    if (failure) throw failure;
  };
  try {
    send({ kind: "start", stride });
    for (let top = 0; top < height; top += bandRows) {
      const rows = Math.min(bandRows, height - top);
      // The worker compresses while the page reads on, a few bands ahead of it.
      while (sent - taken >= bandsAhead * bandRows && !failure && !signal?.aborted) await new Promise<void>((resolve) => (wake = resolve));
      check();
      const pixels = context.getImageData(0, top, width, rows).data.buffer;
      send({ kind: "band", rows, pixels }, [pixels]);
      sent += rows;
      await nextPageTurn();
      check();
    }
    send({ kind: "end" });
    const chunks = await done;
    check();
    return new Blob([new Uint8Array(signature), pngChunk("IHDR", header(width, height)), ...chunks, pngChunk("IEND", new Uint8Array(0))], { type: "image/png" });
  } finally {
    signal?.removeEventListener("abort", onStop);
    worker.terminate();
  }
}
