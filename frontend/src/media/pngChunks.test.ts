import { describe, expect, it } from "vitest";
import { filterRowsUp, pngChunk } from "./pngChunks";

/** The "Up" filter by its definition: a filter-type byte of 2, then each byte minus the one above it. */
function plainUp(pixels: Uint8Array, rows: number, stride: number, above: Uint8Array): number[] {
  const out: number[] = [];
  for (let row = 0; row < rows; row += 1) {
    out.push(2);
    for (let x = 0; x < stride; x += 1) {
      const previous = row > 0 ? pixels[(row - 1) * stride + x] : above[x];
      out.push((pixels[row * stride + x] - previous + 256) & 255);
    }
  }
  return out;
}

describe("the PNG's scanlines", () => {
  it("filter every byte as the Up filter does, borrows and all", () => {
    const stride = 4 * 7;
    const rows = 5;
    const pixels = new Uint8Array(rows * stride);
    // Every pair of bytes that meet across rows, extremes first.
    const values = [0, 255, 1, 254, 127, 128, 129, 0x80, 0x7f];
    for (let index = 0; index < pixels.length; index += 1) pixels[index] = values[index % values.length] ^ ((index * 37) & 255);
    const above = new Uint8Array(stride).map((_, index) => (index * 91) & 255);
    expect([...filterRowsUp(pixels, rows, stride, above)]).toEqual(plainUp(pixels, rows, stride, above));
    // A band that starts inside a larger buffer.
    const offset = new Uint8Array(stride + pixels.length);
    offset.set(pixels, stride);
    expect([...filterRowsUp(offset.subarray(stride), rows, stride, above)]).toEqual(plainUp(pixels, rows, stride, above));
    // Written into a buffer kept from a larger band, the scanlines are its start.
    const into = new Uint8Array((rows + 2) * (stride + 1)).fill(9);
    const written = filterRowsUp(pixels, rows, stride, above, into);
    expect(written.buffer).toBe(into.buffer);
    expect([...written]).toEqual(plainUp(pixels, rows, stride, above));
  });

  it("make chunks of length, type, data and CRC", () => {
    // The CRC of "IEND" with no data, as every PNG ends.
    expect([...pngChunk("IEND", new Uint8Array(0))]).toEqual([0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82]);
  });
});
