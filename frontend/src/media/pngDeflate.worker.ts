// Off the page's thread: filters the rows of a picture as they come, band by
// band in order, compresses them into one deflate stream and answers its
// IDAT chunks. Each band is answered "taken" once compressed, so the page
// keeps only a few bands on the way.
import { filterRowsUp, pngChunk } from "./pngChunks";

export type DeflateRequest = { kind: "start"; stride: number } | { kind: "band"; rows: number; pixels: ArrayBuffer } | { kind: "end" };
export type DeflateAnswer = { kind: "taken"; rows: number } | { kind: "done"; chunks: Uint8Array<ArrayBuffer>[] } | { kind: "failed"; message: string };

const scope = self as unknown as { postMessage(message: DeflateAnswer, transfer?: Transferable[]): void; onmessage: ((event: MessageEvent<DeflateRequest>) => void) | null };

let stride = 0;
let above = new Uint8Array(0);
let writer: WritableStreamDefaultWriter<BufferSource> | undefined;
let compressed: Promise<Uint8Array<ArrayBuffer>[]> | undefined;
// The requests are handled one after another.
let queue: Promise<void> = Promise.resolve();

async function handle(request: DeflateRequest) {
  if (request.kind === "start") {
    stride = request.stride;
    above = new Uint8Array(stride);
    const deflate = new CompressionStream("deflate");
    writer = deflate.writable.getWriter();
    compressed = (async () => {
      const chunks: Uint8Array<ArrayBuffer>[] = [];
      const reader = deflate.readable.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) return chunks;
        chunks.push(pngChunk("IDAT", value));
      }
    })();
    compressed.catch(() => undefined);
  } else if (request.kind === "band") {
    const pixels = new Uint8Array(request.pixels);
    const filtered = filterRowsUp(pixels, request.rows, stride, above);
    above = pixels.slice((request.rows - 1) * stride);
    await writer!.ready;
    await writer!.write(filtered);
    scope.postMessage({ kind: "taken", rows: request.rows });
  } else {
    await writer!.close();
    const chunks = await compressed!;
    scope.postMessage({ kind: "done", chunks }, chunks.map((chunk) => chunk.buffer));
  }
}

scope.onmessage = ({ data }) => {
  queue = queue.then(() => handle(data)).catch((error: unknown) => scope.postMessage({ kind: "failed", message: String(error) }));
};
