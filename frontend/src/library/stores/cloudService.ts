// The account service's two library calls. The account client answers them;
// until it exists both refuse, and no cloud store is ever made without a session.
import { cloudUnavailableMessage, type CloudSession } from "../../shell/app/seams/cloud";
import type { CloudLibrary } from "../types";

export type { CloudSession };

export interface CloudLibraryService {
  read(session: CloudSession): Promise<CloudLibrary>;
  /** Refused when the document's revision is no longer the service's. */
  write(session: CloudSession, library: CloudLibrary): Promise<void>;
}

export const accountLibraryService: CloudLibraryService = {
  read: () => Promise.reject(new Error(cloudUnavailableMessage)),
  write: () => Promise.reject(new Error(cloudUnavailableMessage)),
};
