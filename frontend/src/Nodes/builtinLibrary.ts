// The compiled-in node library folder "Basic": ten read-only node files, and
// the tests that tell whether an id or a library path belongs to it.
import source from "./Basic/01-source.json";
import parameters from "./Basic/02-parameters.json";
import filter from "./Basic/03-filter.json";
import merge from "./Basic/04-merge.json";
import math from "./Basic/05-math.json";
import output from "./Basic/06-output.json";
import comment from "./Basic/07-comment.json";
import image from "./Basic/08-image.json";
import table from "./Basic/09-table.json";
import dot from "./Basic/10-dot.json";

/** A built-in node file as the folder holds it; `titleZh` is the title of the Chinese interface. */
export interface BuiltinNodeFile {
  readonly group: string;
  readonly path: string;
  readonly definition: Readonly<Record<string, unknown>> & { readonly id: string; readonly title: string; readonly titleZh?: string };
}

export interface BuiltinLibrary {
  readonly folders: readonly string[];
  readonly files: readonly BuiltinNodeFile[];
}

const group = "Basic";
const definitions = [source, parameters, filter, merge, math, output, comment, image, table, dot];

const library: BuiltinLibrary = Object.freeze({
  folders: Object.freeze([group]),
  files: Object.freeze(
    definitions.map((definition, index) =>
      Object.freeze({
        group,
        path: `${group}/${String(index + 1).padStart(2, "0")}-${definition.id}.json`,
        definition: definition as BuiltinNodeFile["definition"],
      }),
    ),
  ),
});

export function builtinLibrary(): BuiltinLibrary {
  return library;
}

export const builtinFolders: readonly string[] = library.folders;
export const builtinFiles: readonly BuiltinNodeFile[] = library.files;

const builtinFolderKeys: ReadonlySet<string> = new Set(builtinFolders.map((folder) => folder.toLowerCase()));
const builtinIds: ReadonlySet<string> = new Set(builtinFiles.map((file) => file.definition.id));

/** True for the built-in folder itself and every path below it, in any letter case. */
export function isBuiltinFolderPath(path: string): boolean {
  return builtinFolderKeys.has(path.split("/")[0].toLowerCase());
}

/** True for the id of a built-in definition (exact case). */
export function isBuiltinId(id: string): boolean {
  return builtinIds.has(id);
}
