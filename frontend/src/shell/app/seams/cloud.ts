// Stand-in for the account service client until it is built: the shapes the
// root component keeps, no session ever, and a project-scale report that
// goes nowhere.
import type { Project } from "../../../document";

/** A cloud project as the account service lists it. */
export interface CloudProjectSummary {
  id: string;
  name: string;
  revision: number;
  updatedAt: number;
}

export interface CloudUser {
  id: string;
  username: string;
  role: "admin" | "user";
}

/** The signed-in account; none exists until signing in is built. */
export interface CloudSession {
  server: string;
  user: CloudUser;
  token: string;
}

/** What the cloud entries say until the account service is built. */
export const cloudUnavailableMessage = "云端项目在此版本中尚不可用。";

/** Reports the size of a project that is opened or saved; silent for now. */
export function reportProjectScale(_project: Project, _bytes?: number): void {}
