// The account client's one way to the transport: every reply becomes either
// the parsed body or a CloudError, and every call reports its operation to
// telemetry.
import type { z } from "zod";
import { nextPageTurn } from "../document/files/pageTurn";
import { telemetry } from "../telemetry/telemetry";
import { translate } from "../shell/i18n";
import {
  CloudError,
  httpErrorMessage,
  invalidResponseMessage,
  invalidSessionMessage,
  unreachableMessage,
} from "./cloudError";
import { apiErrorBodySchema, type CloudSession } from "./schemas";
import { accountServiceBase, sendServiceRequest } from "./serviceTransport";

export type CloudMethod = "GET" | "POST" | "PUT" | "DELETE";

/** The telemetry name of a route's operation. */
export function operationName(route: string, method: CloudMethod): string {
  if (route === "login") return "login";
  if (route === "session") return method === "DELETE" ? "logout" : "session";
  if (route === "session/password" || route.startsWith("login-history")) return "session";
  if (route.endsWith("/ip-allowlist")) return "user.edit";
  if (route === "library/saved") return method === "GET" ? "library.read" : "library.write";
  if (route.startsWith("admin/users")) {
    if (method === "GET") return "user.list";
    if (method === "POST") return "user.create";
    if (method === "DELETE") return "user.delete";
    return "user.edit";
  }
  if (method === "GET") return route === "projects" ? "project.list" : "project.open";
  if (method === "DELETE") return "project.delete";
  return "project.save";
}

/**
 * Replies at least this long (a cloud project) are parsed in a task of their
 * own: the task that received one has already decoded it (on the desktop,
 * parsed the host's reply around it), and the two together would hold the
 * page twice as long.
 */
const largeReply = 1 << 20;

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/**
 * Sends one request to the account service. Resolves undefined for 204 and
 * for a 2xx body that is not JSON; fails with the service's own error body,
 * "HTTP_ERROR" for any other error status, and "SERVER_UNREACHABLE" for
 * every failure on the way.
 */
export async function cloudRequest(route: string, method: CloudMethod, token?: string, body?: unknown): Promise<unknown> {
  const started = performance.now();
  const operation = operationName(route, method);
  let outcome = "failure";
  try {
    const response = await sendServiceRequest("login", "/api/" + route, method, body === undefined ? undefined : JSON.stringify(body), token);
    if (response.status === 204) {
      outcome = "success";
      return undefined;
    }
    if (response.body.length >= largeReply) await nextPageTurn();
    const parsed = parseJson(response.body);
    if (response.status < 200 || response.status >= 300) {
      const error = apiErrorBodySchema.safeParse(parsed);
      if (error.success) throw new CloudError(error.data.code, error.data.message, response.status);
      throw new CloudError("HTTP_ERROR", translate(httpErrorMessage, response.status), response.status);
    }
    outcome = "success";
    return parsed;
  } catch (reason) {
    const error = reason instanceof CloudError ? reason : new CloudError("SERVER_UNREACHABLE", translate(unreachableMessage, accountServiceBase));
    telemetry.error("cloud", error.code);
    throw error;
  } finally {
    telemetry.operation(operation, outcome, performance.now() - started, "cloud");
  }
}

/** The reply checked against its schema; a mismatch is "INVALID_RESPONSE". */
export function parseResponse<S extends z.ZodType>(schema: S, value: unknown): z.output<S> {
  const result = schema.safeParse(value);
  if (!result.success) throw new CloudError("INVALID_RESPONSE", invalidResponseMessage);
  return result.data;
}

/** A request on behalf of the session; only a session of this build's service is accepted, and nothing is sent otherwise. */
export async function sessionRequest(session: CloudSession, route: string, method: CloudMethod = "GET", body?: unknown): Promise<unknown> {
  if (session.server !== accountServiceBase) throw new CloudError("INVALID_SESSION", invalidSessionMessage);
  return cloudRequest(route, method, session.token, body);
}
