// Mesa's shader cache for one benchmark run. A fresh browser profile or a
// fresh home has none, so the web view's compositor (software OpenGL here)
// would compile its shaders in the first frames of every page, 150–450 ms
// that a user pays only on the editor's first run. Every browser and editor
// the run starts shares one writable folder instead (MESA_SHADER_CACHE_DIR,
// set in this process's environment so that every child inherits it), made
// for the run and removed when it ends; a folder given in
// MESA_SHADER_CACHE_DIR is used as it is and kept.
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

let shared;

/** The run's shader cache folder, made on the first call: `{ dir, own }`, `own` when the run made it (and removes it at exit). */
export function sharedShaderCache() {
  if (shared) return shared;
  const given = process.env.MESA_SHADER_CACHE_DIR;
  if (given) {
    shared = { dir: given, own: false };
    return shared;
  }
  const dir = mkdtempSync(join(tmpdir(), "vellicor-shader-cache-"));
  process.env.MESA_SHADER_CACHE_DIR = dir;
  process.once("exit", () => rmSync(dir, { recursive: true, force: true }));
  shared = { dir, own: true };
  return shared;
}

/** A line for the benchmark's header saying where the shaders are kept and that the run warmed them. */
export function shaderCacheNote() {
  const { dir, own } = sharedShaderCache();
  return own
    ? `Mesa's shader cache: one folder for every browser and editor of the run (${dir}, removed at the end), warmed before the first measured page or editor`
    : `Mesa's shader cache: MESA_SHADER_CACHE_DIR=${dir} for every browser and editor of the run, warmed before the first measured page or editor`;
}

/** How many files the run's shader cache holds (Mesa wrote it if any). */
export function shaderCacheFiles() {
  try {
    return readdirSync(sharedShaderCache().dir, { recursive: true, withFileTypes: true }).filter((entry) => entry.isFile()).length;
  } catch {
    return 0;
  }
}
