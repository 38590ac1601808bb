// Stand-in for the media subsystem until it is built: the image context the
// node views will read, provided by the root component, and the snapshot
// type of the PNG export (whose menu entry stays disabled until then).
import { createContext } from "react";

export interface ImageContextValue {
  /** The open project file's path when it is a desktop file. */
  projectPath?: string;
  /** Image files picked in a browser, by the path the image node stores. */
  browserFiles: ReadonlyMap<string, File>;
  bindBrowserImage: (path: string, file: File) => void;
  reportError: (error: unknown) => void;
}

export const ImageContext = createContext<ImageContextValue>({
  browserFiles: new Map(),
  bindBrowserImage: () => undefined,
  reportError: () => undefined,
});

/** What the PNG export takes of the shown canvas; filled in by the export when it is built. */
export type CanvasSnapshot = unknown;
