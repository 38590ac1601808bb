// Fixtures shared by the media tests in Chromium and in the desktop
// editor: a small picture, node and project builders, a showcase canvas, and
// a reader of the PNGs the export writes.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

export const PNG_BYTES = readFileSync(join(ROOT, "frontend/public/vellicor.png"));

export const task = (id, data, position = { x: 0, y: 0 }) => ({
  id,
  type: "task",
  position,
  data: { title: id, glyph: "box", color: "#6edec4", collapsed: false, inputs: [], outputs: [], ...data },
});
export const port = (id, type = "list") => ({ id, name: id, type });

export const projectText = (nodes, edges = [], name = "Media", extra = {}) =>
  JSON.stringify({ format: "vellicor", version: 1, name, nodes, edges, templates: [], ...extra });

/** Every kind of node, all five arrow styles, a collapsed group, a table and a long comment. */
export function showcase() {
  const io = (id, x, y, extra = {}) => task(id, { inputs: [port("in")], outputs: [port("out")], ...extra }, { x, y });
  const nodes = [];
  const edges = [];
  ["none", "reverse", "forward", "both", "parallel"].forEach((arrow, index) => {
    nodes.push(io(`from-${arrow}`, 0, index * 130, { title: `from ${arrow}` }));
    nodes.push(io(`to-${arrow}`, 420, index * 130 + 30, { title: `to ${arrow}`, color: "#8fb6ff" }));
    edges.push({ id: `w-${arrow}`, source: `from-${arrow}`, sourceHandle: "out", target: `to-${arrow}`, targetHandle: "in", arrow });
  });
  nodes.push(task("dot", { kind: "dot", inputs: [{ id: "in", name: "", type: "list" }], outputs: [{ id: "out", name: "", type: "list" }] }, { x: 760, y: 60 }));
  edges.push({ id: "w-dot", source: "to-forward", sourceHandle: "out", target: "dot", targetHandle: "in", arrow: "forward" });
  const rows = 12;
  const columns = 6;
  nodes.push(
    task(
      "table",
      {
        kind: "table",
        glyph: "table",
        title: "Table",
        table: {
          showTitle: true,
          rows,
          columns,
          rowHeights: Array(rows).fill(32),
          columnWidths: Array(columns).fill(90),
          cells: Array.from({ length: rows }, (_, row) => Array.from({ length: columns }, (_, column) => `r${row + 1}c${column + 1}`)),
        },
        tableSize: { width: 340, height: 260 },
      },
      { x: 860, y: 0 },
    ),
  );
  nodes.push(
    task(
      "comment",
      {
        kind: "comment",
        title: "Comment",
        note: Array.from({ length: 12 }, (_, line) => `Line ${line + 1}: see [the plan](https://example.com/plan) or docs/a.txt`).join("\n"),
        commentSize: { width: 340, height: 170 },
      },
      { x: 860, y: 300 },
    ),
  );
  nodes.push(task("picture", { kind: "image", glyph: "image", title: "Picture", image: { mode: "embedded", name: "a.png", mimeType: "image/png", data: PNG_BYTES.toString("base64") }, imageSize: { width: 260, height: 220 } }, { x: 1240, y: 0 }));
  nodes.push(task("empty-picture", { kind: "image", glyph: "image", title: "No picture", imageSize: { width: 260, height: 160 } }, { x: 1240, y: 260 }));
  nodes.push({ id: "group", type: "frame", position: { x: 1240, y: 470 }, width: 320, height: 200, data: { title: "Folded group", color: "#b38cff", opacity: 1, collapsed: true, manualSize: false } });
  nodes.push({ ...io("inside", 20, 60, { title: "inside" }), parentId: "group" });
  return { nodes, edges };
}

/** Width and height from a PNG's IHDR. */
export function pngSize(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.equal(bytes.toString("latin1", 12, 16), "IHDR");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

/** The RGBA pixels of an 8-bit RGBA PNG without interlacing (what Chromium's encoder writes). */
export function pngPixels(bytes) {
  const { width, height } = pngSize(bytes);
  assert.equal(bytes[24], 8);
  assert.equal(bytes[25], 6);
  const chunks = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString("latin1", at + 4, at + 8) === "IDAT") chunks.push(bytes.subarray(at + 8, at + 8 + length));
    at += length + 12;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * 4;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x += 1) {
      const left = x >= 4 ? pixels[y * stride + x - 4] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= 4 && y > 0 ? pixels[(y - 1) * stride + x - 4] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return { width, height, at: (x, y) => [...pixels.subarray((y * width + x) * 4, (y * width + x) * 4 + 4)] };
}

