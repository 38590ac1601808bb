// Off the page's thread: filters the rows of a picture's pixels as they come,
// band by band in order, compresses them into one deflate stream and answers
// its IDAT chunks. Each band is answered "taken" once compressed, so the page
// keeps only a few bands on the way. The bands' scanlines are written into
// one buffer, used again for each band once the stream has taken the last.
import { filterRowsUp, pngChunk } from "./pngChunks";

/** `stride`: bytes of pixels in a row; a band's `pixels` are whole rows of them. */
export type DeflateRequest = { kind: "start"; stride: number } | { kind: "band"; rows: number; pixels: ArrayBuffer } | { kind: "end" };
export type DeflateAnswer = { kind: "taken"; rows: number } | { kind: "done"; chunks: Uint8Array<ArrayBuffer>[] } | { kind: "failed"; message: string };

const scope = self as unknown as { postMessage(message: DeflateAnswer, transfer?: Transferable[]): void; onmessage: ((event: MessageEvent<DeflateRequest>) => void) | null };

let writer: WritableStreamDefaultWriter<BufferSource> | undefined;
let stride = 0;
/** The last row of the band before, zeros before the first. */
let above = new Uint8Array(0);
let scanlines: Uint8Array<ArrayBuffer> | undefined;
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
    const length = request.rows * (stride + 1);
    if (!scanlines || scanlines.length < length) scanlines = new Uint8Array(length);
    const band = filterRowsUp(pixels, request.rows, stride, above, scanlines);
    above = pixels.slice((request.rows - 1) * stride, request.rows * stride);
    await writer!.ready;
    // The stream has compressed the band once the write is done.
    await writer!.write(band);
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
