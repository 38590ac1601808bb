// Encodes a drawn canvas as an 8-bit RGBA PNG a band of rows at a time: the
// rows are read, filtered and handed to the browser's deflate stream band by
// band with a pause for the page in between, so that even the largest
// picture never holds the page up for long and the encoding can be stopped.

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
/** Bytes of pixels read and compressed in one step. */
const bandBytes = 1 << 22;

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(parts: Uint8Array[]): number {
  let c = 0xffffffff;
  for (const part of parts) {
    for (let index = 0; index < part.length; index += 1) c = crcTable[(c ^ part[index]) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

/** One PNG chunk: length, type, data and the CRC of type and data. */
function chunk(type: string, data: Uint8Array): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  const name = new Uint8Array([...type].map((letter) => letter.charCodeAt(0)));
  out.set(name, 4);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32([name, data]));
  return out;
}

function header(width: number, height: number): Uint8Array {
  const data = new Uint8Array(13);
  const view = new DataView(data.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  data.set([8, 6, 0, 0, 0], 8); // 8 bits per sample, RGBA, deflate, adaptive filtering, no interlace
  return data;
}

/**
 * The rows of a band as PNG scanlines, each with the "Up" filter (the byte
 * minus the byte above it); `above` is the row before the band, if any.
 */
function filterRows(pixels: Uint8ClampedArray, rows: number, stride: number, above: Uint8ClampedArray | undefined): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(rows * (stride + 1));
  for (let row = 0; row < rows; row += 1) {
    const from = row * stride;
    const to = row * (stride + 1);
    out[to] = 2;
    const previous = row > 0 ? pixels.subarray(from - stride, from) : above;
    for (let x = 0; x < stride; x += 1) out[to + 1 + x] = pixels[from + x] - (previous ? previous[x] : 0);
  }
  return out;
}

const pause = () => new Promise<void>((done) => setTimeout(done, 0));

export interface PngEncodeOptions {
  signal?: AbortSignal;
  /** Called with the share of the rows encoded, from 0 to 1. */
  onProgress?: (done: number) => void;
}

/** The canvas's pixels as a PNG file. */
export async function encodeCanvasPng(canvas: HTMLCanvasElement, { signal, onProgress }: PngEncodeOptions = {}): Promise<Blob> {
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no drawing context");
  const { width, height } = canvas;
  const stride = width * 4;
  const bandRows = Math.max(1, Math.floor(bandBytes / stride));
  const deflate = new CompressionStream("deflate");
  const writer = deflate.writable.getWriter();
  // The compressed bytes, each piece its own data chunk, read while the rows go in.
  const compressed = (async () => {
    const chunks: Uint8Array<ArrayBuffer>[] = [];
    const reader = deflate.readable.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return chunks;
      chunks.push(chunk("IDAT", value));
    }
  })();
  compressed.catch(() => undefined);
  try {
    let above: Uint8ClampedArray | undefined;
    for (let top = 0; top < height; top += bandRows) {
      const rows = Math.min(bandRows, height - top);
      const pixels = context.getImageData(0, top, width, rows).data;
      await writer.ready;
      void writer.write(filterRows(pixels, rows, stride, above));
      above = pixels.slice((rows - 1) * stride);
      onProgress?.((top + rows) / height);
      await pause();
      if (signal?.aborted) throw signal.reason instanceof Error ? signal.reason : new DOMException("The export was stopped.", "AbortError");
    }
    await writer.close();
  } catch (error) {
    await writer.abort(error).catch(() => undefined);
    throw error;
  }
  const data = await compressed;
  return new Blob([new Uint8Array(signature), chunk("IHDR", header(width, height)), ...data, chunk("IEND", new Uint8Array(0))], { type: "image/png" });
}
