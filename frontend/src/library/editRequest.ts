// The check every store makes of an edit request before it touches anything.
import { parseNodeDefinition } from "../document";
import { isBuiltinFolderPath } from "../Nodes/builtinLibrary";
import { readOnlyGroupMessage, unknownActionMessage } from "./messages";
import { isBuiltinDefinition, parseNodeText, splitLibraryPath } from "./paths";
import type { LibraryEditAction, LibraryEditRequest } from "./types";

const actions: ReadonlySet<string> = new Set<LibraryEditAction>(["folder", "write", "remove", "remove-folder", "move", "replace"]);

/**
 * Throws when the request names an invalid path, changes the system group,
 * carries contents that are not a node definition or a built-in one, or asks
 * for an action no store knows.
 */
export function checkEditRequest(request: LibraryEditRequest): void {
  splitLibraryPath(request.path);
  const target = "destination" in request ? request.destination : request.path;
  splitLibraryPath(target);
  if (request.action !== "remove" && isBuiltinFolderPath(target as string)) throw new Error(readOnlyGroupMessage);
  if (!actions.has(request.action)) throw new Error(unknownActionMessage);
  if ("contents" in request) {
    const definition = parseNodeDefinition(parseNodeText(request.contents));
    if (isBuiltinDefinition(definition)) throw new Error(readOnlyGroupMessage);
  }
}
