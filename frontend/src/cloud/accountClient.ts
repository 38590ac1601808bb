// One function per route of the account service. None keeps state: the
// signed-in session is the caller's and comes first in every call but signIn.
import { loadProject, normalizeTemplates, type Project } from "../document";
import { batchSizeMessage, CloudError, invalidResponseMessage, upgradeRequiredMessage } from "./cloudError";
import { cloudRequest, parseResponse, sessionRequest } from "./cloudRequest";
import { reportProjectScale } from "./projectScale";
import {
  cloudLibrarySchema,
  cloudProjectListSchema,
  cloudProjectSchema,
  cloudProjectSummarySchema,
  cloudUserListSchema,
  cloudUserSchema,
  ipAllowlistSchema,
  loginHistoryPageSchema,
  loginReplySchema,
  passwordReplySchema,
  sessionInfoSchema,
  userBatchResultSchema,
  userBatchSize,
  userDirectorySchema,
  type CloudLibrary,
  type CloudProjectSummary,
  type CloudSession,
  type CloudUser,
  type LoginHistoryPage,
  type LoginHistoryQuery,
  type NewUser,
  type SessionInfo,
  type UserBatchResult,
  type UserChanges,
  type UserDirectory,
} from "./schemas";
import { accountServiceBase } from "./serviceTransport";

const segment = encodeURIComponent;

/** A fetched cloud project, its document loaded. */
export interface OpenedCloudProject {
  project: CloudProjectSummary;
  document: Project;
  removedInputEdges: number;
}

export async function signIn(username: string, password: string): Promise<CloudSession & { firstLogin: boolean }> {
  const reply = parseResponse(loginReplySchema, await cloudRequest("login", "POST", undefined, { username, password }));
  return { server: accountServiceBase, user: reply.user, token: reply.token, firstLogin: reply.firstLogin };
}

export async function fetchSession(session: CloudSession): Promise<SessionInfo> {
  return parseResponse(sessionInfoSchema, await sessionRequest(session, "session"));
}

export async function changePassword(session: CloudSession, currentPassword: string, newPassword: string): Promise<CloudSession> {
  const reply = parseResponse(passwordReplySchema, await sessionRequest(session, "session/password", "PUT", { currentPassword, newPassword }));
  if (reply.user.id !== session.user.id) throw new CloudError("INVALID_RESPONSE", invalidResponseMessage);
  return { server: session.server, user: reply.user, token: reply.token };
}

export async function deleteSession(session: CloudSession): Promise<void> {
  await sessionRequest(session, "session", "DELETE");
}

export async function listCloudProjects(session: CloudSession): Promise<CloudProjectSummary[]> {
  return parseResponse(cloudProjectListSchema, await sessionRequest(session, "projects"));
}

/** A downloaded cloud project: its summary and its document as the service sent it, not loaded yet. */
export interface DownloadedCloudProject {
  project: CloudProjectSummary;
  document: unknown;
}

export async function downloadCloudProject(session: CloudSession, id: string): Promise<DownloadedCloudProject> {
  return parseResponse(cloudProjectSchema, await sessionRequest(session, `projects/${segment(id)}`));
}

export async function fetchCloudProject(session: CloudSession, id: string): Promise<OpenedCloudProject> {
  const reply = await downloadCloudProject(session, id);
  let removedInputEdges = 0;
  const document = loadProject(reply.document, {
    onRemovedInputEdges: (count) => {
      removedInputEdges = count;
    },
  });
  reportProjectScale(document);
  return { project: reply.project, document, removedInputEdges };
}

/** Replaces a service error without a body of its own for a request the service does not know: an older service. */
function upgradeRequired(error: unknown, statuses: readonly number[], anyCode: boolean): never {
  if (error instanceof CloudError && error.status !== undefined && statuses.includes(error.status) && (anyCode || error.code === "HTTP_ERROR")) {
    throw new CloudError("SERVER_UPGRADE_REQUIRED", upgradeRequiredMessage, error.status);
  }
  throw error;
}

/** Creates a cloud project, or updates `current` with the revision it was read at. */
export async function saveCloudProject(session: CloudSession, project: Project, current?: CloudProjectSummary): Promise<CloudProjectSummary> {
  const document = normalizeTemplates(loadProject(project));
  reportProjectScale(document);
  const body = current
    ? { document, revision: current.revision, libraryMode: "embedded" }
    : { document, libraryMode: "embedded" };
  let reply: unknown;
  try {
    reply = current
      ? await sessionRequest(session, `projects/${segment(current.id)}`, "PUT", body)
      : await sessionRequest(session, "projects", "POST", body);
  } catch (error) {
    upgradeRequired(error, [400, 422], false);
  }
  return parseResponse(cloudProjectSummarySchema, reply);
}

export async function deleteCloudProject(session: CloudSession, summary: Pick<CloudProjectSummary, "id" | "revision">): Promise<void> {
  await sessionRequest(session, `projects/${segment(summary.id)}?revision=${summary.revision}`, "DELETE");
}

export async function readCloudLibrary(session: CloudSession): Promise<CloudLibrary> {
  let reply: unknown;
  try {
    reply = await sessionRequest(session, "library/saved");
  } catch (error) {
    upgradeRequired(error, [404], true);
  }
  return parseResponse(cloudLibrarySchema, reply);
}

export async function writeCloudLibrary(session: CloudSession, library: CloudLibrary): Promise<CloudLibrary> {
  const body = { revision: library.revision, folders: library.folders, files: library.files.map(({ path, contents }) => ({ path, contents })) };
  let reply: unknown;
  try {
    reply = await sessionRequest(session, "library/saved", "PUT", body);
  } catch (error) {
    upgradeRequired(error, [404], true);
  }
  return parseResponse(cloudLibrarySchema, reply);
}

export async function fetchUserDirectory(session: CloudSession): Promise<UserDirectory> {
  return parseResponse(userDirectorySchema, await sessionRequest(session, "admin/users/directory"));
}

function newUserBody(user: NewUser, batch: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {
    username: user.username,
    password: user.password,
    maxProjects: user.maxProjects,
    maxStorageBytes: user.maxStorageBytes,
  };
  if (batch) return body;
  if (user.expiresAt !== undefined) body.expiresAt = user.expiresAt;
  if (user.role === "admin") body.role = "admin";
  return body;
}

export async function createUser(session: CloudSession, user: NewUser): Promise<CloudUser> {
  return parseResponse(cloudUserSchema, await sessionRequest(session, "admin/users", "POST", newUserBody(user, false)));
}

export async function createUsersBatch(session: CloudSession, users: readonly NewUser[]): Promise<UserBatchResult> {
  if (users.length > userBatchSize) throw new CloudError("INVALID_INPUT", batchSizeMessage);
  const reply = parseResponse(
    userBatchResultSchema,
    await sessionRequest(session, "admin/users/batch", "POST", { users: users.map((user) => newUserBody(user, true)) }),
  );
  const indices = new Set(reply.errors.map((error) => error.index));
  const consistent =
    indices.size === reply.errors.length &&
    reply.errors.every((error) => error.index < users.length) &&
    reply.errors.length + reply.users.length === users.length;
  if (!consistent) throw new CloudError("INVALID_RESPONSE", invalidResponseMessage);
  return reply;
}

const userChangeKeys = ["username", "maxProjects", "maxStorageBytes", "expiresAt", "password", "role", "active"] as const;

export async function updateUser(session: CloudSession, id: string, changes: UserChanges): Promise<CloudUser> {
  const body: Record<string, unknown> = {};
  for (const key of userChangeKeys) if (changes[key] !== undefined) body[key] = changes[key];
  return parseResponse(cloudUserSchema, await sessionRequest(session, `admin/users/${segment(id)}`, "PUT", body));
}

export async function updateUsersSettings(
  session: CloudSession,
  userIds: readonly string[],
  settings: { active: boolean } | { ipAllowlist: readonly string[] },
): Promise<CloudUser[]> {
  const body = "active" in settings ? { userIds, active: settings.active } : { userIds, ipAllowlist: settings.ipAllowlist };
  return parseResponse(cloudUserListSchema, await sessionRequest(session, "admin/users/batch-settings", "PUT", body));
}

export async function deleteUser(session: CloudSession, id: string): Promise<void> {
  await sessionRequest(session, `admin/users/${segment(id)}`, "DELETE");
}

const historyKeys = ["username", "ip", "result", "from", "to", "pageSize", "before"] as const;

/** The route of one page of the sign-in history: a form query, keys in a fixed order. */
export function loginHistoryRoute(query: LoginHistoryQuery): string {
  const params = new URLSearchParams();
  for (const key of historyKeys) if (query[key] !== undefined) params.append(key, String(query[key]));
  return "login-history?" + params.toString();
}

export async function fetchLoginHistory(session: CloudSession, query: LoginHistoryQuery): Promise<LoginHistoryPage> {
  return parseResponse(loginHistoryPageSchema, await sessionRequest(session, loginHistoryRoute(query)));
}

export async function fetchIpAllowlist(session: CloudSession, userId: string): Promise<string[]> {
  return parseResponse(ipAllowlistSchema, await sessionRequest(session, `users/${segment(userId)}/ip-allowlist`)).ips;
}

export async function saveIpAllowlist(session: CloudSession, userId: string, ips: readonly string[]): Promise<void> {
  await sessionRequest(session, `users/${segment(userId)}/ip-allowlist`, "PUT", { ips });
}
