// The projects opened lately, kept in browser storage: one list of local
// files, and one list of cloud projects per signed-in account. Reading and
// writing never throw; a store that fails simply keeps nothing.
import type { CloudSession } from "../../cloud";

/** One entry of a recent-projects list. */
export interface RecentProject {
  kind: "local" | "cloud";
  /** The file path as the host returned it, or the cloud project's id. */
  target: string;
  /** The project's name when it was opened or saved; may be empty. */
  name: string;
  /** Milliseconds since the epoch, set when the entry is remembered. */
  openedAt: number;
}

export type RecentProjectKind = RecentProject["kind"];

/** The local list; each account's cloud list lives under a key derived from it. */
export const recentProjectsKey = "vellicor.recent-projects.v1";

/** Entries kept in one stored list, and shown in the merged list. */
export const recentProjectsLimit = 10;

/** The key of the cloud list of the session's account. */
export function cloudRecentProjectsKey(session: CloudSession): string {
  return `${recentProjectsKey}/${encodeURIComponent(session.server)}/${session.user.id}`;
}

const uncPrefix = /^\\\\\?\\UNC\\/i;
const drivePrefix = /^\\\\\?\\(?=[a-z]:\\)/i;

/**
 * The form of a local path that is shown and compared: the long-path prefix
 * is dropped from drive paths, and long UNC paths become plain "\\" ones.
 */
export function normalizeRecentTarget(target: string): string {
  if (uncPrefix.test(target)) return target.replace(uncPrefix, "\\\\");
  return target.replace(drivePrefix, "");
}

function displayTarget(entry: RecentProject): string {
  return entry.kind === "local" ? normalizeRecentTarget(entry.target) : entry.target;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function asRecentProject(value: unknown, kind: RecentProjectKind): RecentProject | null {
  if (!isRecord(value) || value.kind !== kind) return null;
  const { target, name, openedAt } = value;
  if (typeof target !== "string" || target.length === 0) return null;
  if (typeof name !== "string" || typeof openedAt !== "number") return null;
  return { kind, target, name, openedAt };
}

/** The well-formed entries of that kind stored under the key, in stored order. */
export function readRecentProjects(key: string, kind: RecentProjectKind): RecentProject[] {
  try {
    const stored: unknown = JSON.parse(globalThis.localStorage.getItem(key) ?? "[]");
    if (!Array.isArray(stored)) return [];
    const entries: RecentProject[] = [];
    for (const element of stored) {
      const entry = asRecentProject(element, kind);
      if (entry) entries.push(entry);
    }
    return entries;
  } catch {
    return [];
  }
}

/** Stores the first entries of the list under the key; a failure is ignored. */
export function writeRecentProjects(key: string, list: readonly RecentProject[]): void {
  const kept = list.slice(0, recentProjectsLimit).map(({ kind, target, name, openedAt }) => ({ kind, target, name, openedAt }));
  try {
    globalThis.localStorage.setItem(key, JSON.stringify(kept));
  } catch {
    // A store that refuses the list keeps the older one.
  }
}

/**
 * The list the file menu shows: local entries and, with a session, that
 * account's cloud entries, newest first. Equal times keep local entries
 * before cloud ones and each list's stored order.
 */
export function listRecentProjects(session?: CloudSession | null): RecentProject[] {
  const merged = readRecentProjects(recentProjectsKey, "local");
  if (session) merged.push(...readRecentProjects(cloudRecentProjectsKey(session), "cloud"));
  // Array sorting is stable, so ties keep the order built above.
  merged.sort((a, b) => b.openedAt - a.openedAt);
  return merged.slice(0, recentProjectsLimit);
}

/**
 * Records an opening or a saving: the entry goes first and replaces any entry
 * of the same project. A cloud entry needs the session it belongs to.
 */
export function rememberRecentProject(
  entry: Omit<RecentProject, "openedAt">,
  session?: CloudSession | null,
  now: number = Date.now(),
): void {
  let key: string;
  if (entry.kind === "local") key = recentProjectsKey;
  else if (session) key = cloudRecentProjectsKey(session);
  else return;
  const remembered: RecentProject = { kind: entry.kind, target: entry.target, name: entry.name, openedAt: now };
  const same = displayTarget(remembered);
  const others = readRecentProjects(key, entry.kind).filter((stored) => displayTarget(stored) !== same);
  writeRecentProjects(key, [remembered, ...others]);
}

/** Drops a deleted cloud project from the account's list. */
export function forgetCloudRecentProject(projectId: string, session: CloudSession): void {
  const key = cloudRecentProjectsKey(session);
  writeRecentProjects(
    key,
    readRecentProjects(key, "cloud").filter((entry) => entry.target !== projectId),
  );
}
