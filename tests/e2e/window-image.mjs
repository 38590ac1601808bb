// Pictures of a window as pixels in memory: grabbing the editor's window
// from the X display, reading PNG files (window shots kept as artifacts,
// Chromium's screenshots), and the comparisons the desktop tests make on
// regions of them: how many pixels changed, and how far a region is from a
// drawing once both are slightly blurred.
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import { promisify } from "node:util";
import { inflateSync } from "node:zlib";

const run = promisify(execFile);

/** An image: { width, height, data } with 3 bytes (red, green, blue) per pixel, row by row. */

/** The window's current content, straight from the display. */
export async function grabWindow(windowId, { width, height }) {
  const { stdout } = await run("import", ["-window", windowId, "-depth", "8", "rgb:-"], {
    encoding: "buffer",
    maxBuffer: width * height * 3 + 1024,
  });
  if (stdout.length !== width * height * 3) throw new Error(`a window grab of ${stdout.length} bytes for ${width}x${height}`);
  return { width, height, data: stdout };
}

/** Saves the window as a PNG file and returns its pixels. */
export async function shootWindow(windowId, file) {
  await run("import", ["-window", windowId, `PNG24:${file}`]);
  return readPng(readFileSync(file));
}

const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

/** Decodes an 8-bit, non-interlaced PNG (grey, grey and alpha, RGB or RGBA) to RGB. */
export function readPng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG file");
  let offset = 8;
  let header;
  const parts = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("latin1", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === "IDAT") {
      parts.push(body);
    } else if (type === "IEND") {
      break;
    }
    offset += 12 + length;
  }
  const { width, height, depth, colour, interlace } = header;
  const channels = CHANNELS[colour];
  if (depth !== 8 || !channels || interlace !== 0) throw new Error(`unsupported PNG (depth ${depth}, colour type ${colour})`);
  const packed = inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = packed[y * (stride + 1)];
    const source = y * (stride + 1) + 1;
    const row = y * stride;
    for (let x = 0; x < stride; x++) {
      const raw = packed[source + x];
      const left = x >= channels ? rows[row + x - channels] : 0;
      const up = y > 0 ? rows[row - stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[row - stride + x - channels] : 0;
      let value;
      switch (filter) {
        case 0:
          value = raw;
          break;
        case 1:
          value = raw + left;
          break;
        case 2:
          value = raw + up;
          break;
        case 3:
          value = raw + ((left + up) >> 1);
          break;
        case 4: {
          const estimate = left + up - upLeft;
          const toLeft = Math.abs(estimate - left);
          const toUp = Math.abs(estimate - up);
          const toUpLeft = Math.abs(estimate - upLeft);
          value = raw + (toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft);
          break;
        }
        default:
          throw new Error(`unknown PNG filter ${filter}`);
      }
      rows[row + x] = value & 0xff;
    }
  }
  const data = new Uint8Array(width * height * 3);
  for (let pixel = 0; pixel < width * height; pixel++) {
    const from = pixel * channels;
    const to = pixel * 3;
    if (channels <= 2) {
      data[to] = data[to + 1] = data[to + 2] = rows[from];
    } else {
      data[to] = rows[from];
      data[to + 1] = rows[from + 1];
      data[to + 2] = rows[from + 2];
    }
  }
  return { width, height, data };
}

/** The grey values of a region (which must lie inside the image), blurred a little. */
export function softGrey(image, region) {
  const { width, height } = region;
  const grey = new Float32Array(width * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = ((region.y + y) * image.width + region.x + x) * 3;
      grey[y * width + x] = 0.2126 * image.data[at] + 0.7152 * image.data[at + 1] + 0.0722 * image.data[at + 2];
    }
  }
  return { width, height, grey: blur(grey, width, height, 1.5) };
}

function blur(values, width, height, sigma) {
  const radius = Math.ceil(3 * sigma);
  const kernel = [];
  let sum = 0;
  for (let i = -radius; i <= radius; i++) {
    const weight = Math.exp(-(i * i) / (2 * sigma * sigma));
    kernel.push(weight);
    sum += weight;
  }
  const weights = kernel.map((weight) => weight / sum);
  const clamp = (value, max) => (value < 0 ? 0 : value > max ? max : value);
  const across = new Float32Array(values.length);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      let total = 0;
      for (let i = -radius; i <= radius; i++) total += weights[i + radius] * values[y * width + clamp(x + i, width - 1)];
      across[y * width + x] = total;
    }
  }
  const out = new Float32Array(values.length);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      let total = 0;
      for (let i = -radius; i <= radius; i++) total += weights[i + radius] * across[clamp(y + i, height - 1) * width + x];
      out[y * width + x] = total;
    }
  }
  return out;
}

/** The root-mean-square difference of two soft grey regions of one size, from 0 (the same) to 1. */
export function distance(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error("regions of different sizes");
  let sum = 0;
  for (let i = 0; i < a.grey.length; i++) {
    const difference = a.grey[i] - b.grey[i];
    sum += difference * difference;
  }
  return Math.sqrt(sum / a.grey.length) / 255;
}

/** How many pixels of the region differ between two images by more than 8% in some channel. */
export function changedPixels(a, b, region) {
  let count = 0;
  for (let y = region.y; y < region.y + region.height; y++) {
    for (let x = region.x; x < region.x + region.width; x++) {
      const at = (y * a.width + x) * 3;
      for (let channel = 0; channel < 3; channel++) {
        if (Math.abs(a.data[at + channel] - b.data[at + channel]) > 20) {
          count += 1;
          break;
        }
      }
    }
  }
  return count;
}

/** How many pixels of the region differ by more than 8% in some channel from its first pixel (0 for a plain area). */
export function unevenPixels(image, region) {
  const first = (region.y * image.width + region.x) * 3;
  const plain = { width: image.width, height: image.height, data: new Uint8Array(image.data.length) };
  for (let at = 0; at < plain.data.length; at += 3) {
    plain.data[at] = image.data[first];
    plain.data[at + 1] = image.data[first + 1];
    plain.data[at + 2] = image.data[first + 2];
  }
  return changedPixels(image, plain, region);
}

/** The pixels of the region within `tolerance` of the colour [red, green, blue] in every channel: how many, and their mean row. */
export function colourPixels(image, region, colour, tolerance = 12) {
  let count = 0;
  let rows = 0;
  for (let y = region.y; y < region.y + region.height; y++) {
    for (let x = region.x; x < region.x + region.width; x++) {
      const at = (y * image.width + x) * 3;
      if (colour.every((value, channel) => Math.abs(image.data[at + channel] - value) <= tolerance)) {
        count += 1;
        rows += y;
      }
    }
  }
  return { count, row: count > 0 ? rows / count : NaN };
}
