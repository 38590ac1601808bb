// PNG chunks: length, type, data and the CRC of type and data.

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

/** One PNG chunk of the type with the data. */
export function pngChunk(type: string, data: Uint8Array): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  const name = new Uint8Array([...type].map((letter) => letter.charCodeAt(0)));
  out.set(name, 4);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32([name, data]));
  return out;
}

/**
 * Filters rows of RGBA pixels as PNG scanlines with the "Up" filter (each
 * byte minus the byte above it), four bytes at a time; `above` is the row
 * before the first, zeros for the picture's first row. The scanlines are
 * written at the start of `into` when it is given and long enough.
 */
export function filterRowsUp(pixels: Uint8Array, rows: number, stride: number, above: Uint8Array, into?: Uint8Array<ArrayBuffer>): Uint8Array<ArrayBuffer> {
  const length = rows * (stride + 1);
  const out = into && into.length >= length ? into.subarray(0, length) : new Uint8Array(length);
  const words = stride >>> 2;
  const current = new Uint32Array(pixels.buffer, pixels.byteOffset, rows * words);
  const before = new Uint32Array(above.buffer, above.byteOffset, words);
  const row = new Uint32Array(words);
  const rowBytes = new Uint8Array(row.buffer);
  for (let y = 0; y < rows; y += 1) {
    const from = y * words;
    const previous = y > 0 ? current : before;
    const at = y > 0 ? from - words : 0;
    for (let x = 0; x < words; x += 1) {
      const a = current[from + x];
      const b = previous[at + x];
      // Each byte of a minus the same byte of b, modulo 256, without borrows between bytes.
      row[x] = ((a | 0x80808080) - (b & 0x7f7f7f7f)) ^ ((a ^ ~b) & 0x80808080);
    }
    const to = y * (stride + 1);
    out[to] = 2;
    out.set(rowBytes, to + 1);
  }
  return out;
}
