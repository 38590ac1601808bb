// The account service's two library calls, as the cloud store uses them.
import { readCloudLibrary, writeCloudLibrary } from "../../cloud/accountClient";
import type { CloudSession } from "../../cloud/schemas";
import type { CloudLibrary } from "../types";

export type { CloudSession };

export interface CloudLibraryService {
  read(session: CloudSession): Promise<CloudLibrary>;
  /** Refused when the document's revision is no longer the service's. */
  write(session: CloudSession, library: CloudLibrary): Promise<void>;
}

export const accountLibraryService: CloudLibraryService = {
  read: (session) => readCloudLibrary(session),
  write: async (session, library) => {
    await writeCloudLibrary(session, library);
  },
};
