// The library the root component's references hold until its first render
// hands over the real ones: empty, and refusing every change.
import { emptyCatalog, noLibraryFolderMessage, signInFirstMessage, type NodeLibrary } from "../../library";

const refuse = (message: string) => () => Promise.reject(new Error(message));

export const placeholderLibrary: NodeLibrary = {
  catalog: emptyCatalog,
  ready: false,
  change: refuse(noLibraryFolderMessage),
  snapshot: () => Promise.resolve(undefined),
  reload: refuse(signInFirstMessage),
  connect: refuse(noLibraryFolderMessage),
  replaceStore: () => undefined,
  disconnect: () => undefined,
};
