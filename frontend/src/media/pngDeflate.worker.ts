// Off the page's thread: compresses the filtered rows of a picture as they
// come, band by band in order, into one deflate stream and answers its IDAT
// chunks. Each band is answered "taken" once compressed, so the page keeps
// only a few bands on the way.
import { pngChunk } from "./pngChunks";

export type DeflateRequest = { kind: "start" } | { kind: "band"; rows: number; scanlines: ArrayBuffer } | { kind: "end" };
export type DeflateAnswer = { kind: "taken"; rows: number } | { kind: "done"; chunks: Uint8Array<ArrayBuffer>[] } | { kind: "failed"; message: string };

const scope = self as unknown as { postMessage(message: DeflateAnswer, transfer?: Transferable[]): void; onmessage: ((event: MessageEvent<DeflateRequest>) => void) | null };

let writer: WritableStreamDefaultWriter<BufferSource> | undefined;
let compressed: Promise<Uint8Array<ArrayBuffer>[]> | undefined;
// The requests are handled one after another.
let queue: Promise<void> = Promise.resolve();

async function handle(request: DeflateRequest) {
  if (request.kind === "start") {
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
    await writer!.ready;
    await writer!.write(new Uint8Array(request.scanlines));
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
