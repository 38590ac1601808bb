// The shapes shared by the library's stores, catalog and synchronisation.
import type { LibraryEntry } from "../document";

export type { LibraryEntry };

/** A node file of a library: its library path and its whole text. */
export interface LibraryFile {
  path: string;
  contents: string;
}

/** Everything a library holds, as one listing. */
export interface LibraryScan {
  folders: string[];
  files: LibraryFile[];
  /** Paths of node files that could not be read. */
  errors: string[];
}

export type LibraryEditAction = "folder" | "write" | "remove" | "remove-folder" | "move" | "replace";

/** One change of a library; the host receives this object as it is. */
export interface LibraryEditRequest {
  action: LibraryEditAction;
  path: string;
  destination?: string;
  contents?: string;
  skipExisting?: boolean;
}

/** A library as the front end reads and changes it. Failures reject with a Chinese source text. */
export interface LibraryStore {
  scan(): Promise<LibraryScan>;
  edit(request: LibraryEditRequest): Promise<void>;
  /** All requests at once, or none of them (the cloud library only). */
  editAll?(requests: readonly LibraryEditRequest[]): Promise<void>;
}

/** A node file of the library that could not be taken into the catalog. */
export interface LibraryIssue {
  path: string;
  id?: string;
  message: string;
}

export interface LibraryCatalog {
  folders: readonly string[];
  entries: readonly LibraryEntry[];
  errors: readonly LibraryIssue[];
}

/** What the library panel shows: the built-ins and the project's presets. */
export interface LibraryPanelCatalog extends LibraryCatalog {
  /** Presets missing from the library or different there. */
  unsaved: ReadonlySet<string>;
}

/** The account's cloud copy of its library. */
export interface CloudLibrary {
  revision: number;
  folders: string[];
  files: LibraryFile[];
}

export const emptyCatalog: LibraryCatalog = { folders: [], entries: [], errors: [] };
