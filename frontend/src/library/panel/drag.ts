// The drag data that carries library entries out of the panel: their library
// paths as a JSON list under the library's own type.
import { isBuiltinFolderPath } from "../../Nodes/builtinLibrary";

export const libraryDragType = "application/x-vellicor-library-node";

type Transfer = Pick<DataTransfer, "setData" | "getData" | "types" | "effectAllowed">;

export function setLibraryDragPaths(transfer: Transfer, paths: readonly string[]): void {
  transfer.setData(libraryDragType, JSON.stringify(paths));
  transfer.effectAllowed = "copyMove";
}

/** Readable during dragover, when the data itself is still hidden. */
export function hasLibraryDrag(transfer: Pick<DataTransfer, "types"> | null | undefined): boolean {
  return transfer !== null && transfer !== undefined && Array.from(transfer.types).includes(libraryDragType);
}

export function readLibraryDragPaths(transfer: Pick<DataTransfer, "getData">): string[] {
  let value: unknown;
  try {
    value = JSON.parse(transfer.getData(libraryDragType));
  } catch {
    return [];
  }
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
}

/** The folder an element belongs to for a drop: the empty text is the top level; nothing outside folders and in the system group. */
export function libraryDropFolder(element: Element | null): string | undefined {
  const owner = element?.closest("[data-library-folder]");
  const folder = owner?.getAttribute("data-library-folder");
  if (folder === null || folder === undefined) return undefined;
  return folder !== "" && isBuiltinFolderPath(folder) ? undefined : folder;
}
