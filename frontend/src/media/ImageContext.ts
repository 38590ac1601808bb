// What the image and link views need from the root component: the open
// project's path, the pictures picked in a browser, and the error notice.
import { createContext, useContext } from "react";

export interface ImageContextValue {
  /** The open project file's path when it is a desktop file. */
  projectPath?: string;
  /** Browser mode: picture files picked for the open document, by the exact path text of their link. */
  browserFiles: ReadonlyMap<string, File>;
  bindBrowserImage: (path: string, file: File) => void;
  reportError: (error: unknown) => void;
}

export const ImageContext = createContext<ImageContextValue>({
  browserFiles: new Map(),
  bindBrowserImage: () => undefined,
  reportError: () => undefined,
});

export const useImageContext = () => useContext(ImageContext);
