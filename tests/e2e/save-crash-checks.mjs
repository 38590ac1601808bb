// What a save killed midway must leave (save-crash.test.mjs and
// save-crash-editor.test.mjs): the two versions of a big project that the
// saves alternate between, and the check of the project folder after each
// save.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, unlinkSync } from "node:fs";
import { join } from "node:path";

const PROJECT_BYTES = 3_500_000;
export const TEMP_NAME = /^\.tmp[A-Za-z0-9]{6}$/;

/** A valid project of about `bytes` bytes whose text differs from the other version's from its first node on. */
function projectVersion(tag, bytes) {
  const nodes = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const node = {
      id: `${tag}-node-${i}`,
      type: "task",
      position: { x: i * 3, y: i * 2 },
      data: {
        format: "vellicor-node", version: 1, title: `Node ${i} 节点 ${tag}`, kind: "io", color: "#6edec4",
        opacity: 1, glyph: "box", collapsed: false,
        inputs: [{ id: `${tag}-in-${i}`, name: "records", type: "list" }],
        outputs: [{ id: `${tag}-out-${i}`, name: "result", type: "dictionary" }],
      },
    };
    size += Buffer.byteLength(JSON.stringify(node, null, 2)) * 1.25;
    nodes.push(node);
  }
  const project = {
    nodes, edges: [], format: "vellicor", version: 1, name: `Big ${tag}`,
    templates: [], libraryGroups: [], customColors: [], canvases: [],
  };
  const text = JSON.stringify(project, null, 2);
  return { tag, text, bytes: Buffer.from(text) };
}

export const versions = [projectVersion("A", PROJECT_BYTES), projectVersion("B", PROJECT_BYTES + 40_000)];

export function temps(folder) {
  return new Set(readdirSync(folder).filter((name) => TEMP_NAME.test(name)));
}

/**
 * After a save that may have been killed: the file is exactly one of the two
 * versions; a save that reported success left the new one and no temporary
 * file; a temporary file left by a killed save holds the start of the new
 * text and means that the save never reached its rename. Returns what the
 * kill met: "before" (nothing written yet), "during" (a temporary file left)
 * or "after" (the new file in place).
 */
export function checkSave({ folder, path, old, next, staleBefore, completed, label }) {
  const bytes = readFileSync(path);
  const isOld = bytes.equals(old.bytes);
  const isNew = bytes.equals(next.bytes);
  assert.ok(
    isOld || isNew,
    `${label}: the project file is neither the old nor the new version ` +
      `(${bytes.length} bytes${bytes.length === 0 ? ", empty" : ""}; old ${old.bytes.length}, new ${next.bytes.length})`,
  );
  const left = [...temps(folder)].filter((name) => !staleBefore.has(name));
  if (completed) {
    assert.ok(isNew, `${label}: a save that succeeded left the old version`);
    assert.deepEqual(left, [], `${label}: a save that succeeded left a temporary file`);
  }
  assert.ok(left.length <= 1, `${label}: one save left several temporary files: ${left.join(", ")}`);
  if (left.length === 0) return isNew ? "after" : "before";
  assert.ok(isOld, `${label}: a temporary file was left although the new version is in place`);
  const partial = readFileSync(join(folder, left[0]));
  assert.ok(
    next.bytes.subarray(0, partial.length).equals(partial),
    `${label}: the temporary file ${left[0]} holds something else than the start of the new text`,
  );
  return "during";
}

export function removeTemps(folder) {
  for (const name of temps(folder)) unlinkSync(join(folder, name));
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
