// The page's one way to the two network services: the host's service_request
// command on the desktop, fetch in browser mode. Both answer ServiceResponse.
import origins from "../../../config/service_origins.json";
import { invokeCommand, isDesktopShell } from "../host/bridge";

/** Origin of the account service: https and a host, no trailing slash. */
export const accountServiceBase: string = origins.accountServiceBase;
/** Origin of the telemetry endpoint, on another host. */
export const telemetryServiceBase: string = origins.telemetryServiceBase;

export interface ServiceResponse {
  status: number;
  body: string;
  /** null on the desktop and absent in browser mode when the reply has none. */
  retryAfter?: string | null;
}

const accountTimeoutMs = 45_000;
const telemetryTimeoutMs = 5_000;

/** "/api/" first; no "://" anywhere; no carriage return, line feed or backslash. */
export function isServiceRoute(path: string): boolean {
  return path.startsWith("/api/") && !path.includes("://") && !/[\r\n\\]/.test(path);
}

/**
 * Sends one request to "login" (the account service) or "telemetry". Rejects
 * with Error("INVALID_ROUTE") before anything else when the route breaks the
 * rule; otherwise passes every rejection on unchanged: the host's code string
 * on the desktop, fetch's error in browser mode. HTTP error statuses resolve.
 * `signal` works in browser mode only, where it replaces the time-out.
 */
export async function sendServiceRequest(
  service: string,
  path: string,
  method: string,
  body?: string,
  token?: string,
  signal?: AbortSignal,
): Promise<ServiceResponse> {
  if (!isServiceRoute(path)) throw new Error("INVALID_ROUTE");
  if (isDesktopShell()) {
    const args: Record<string, string> = { service, path, method };
    if (body !== undefined && body !== null) args.body = body;
    if (token !== undefined && token !== null) args.token = token;
    return invokeCommand<ServiceResponse>("service_request", args);
  }

  const login = service === "login";
  const headers: Record<string, string> = { Accept: "application/json" };
  const hasBody = typeof body === "string" && body !== "";
  if (hasBody) headers["Content-Type"] = "application/json";
  if (typeof token === "string" && token !== "") headers.Authorization = "Bearer " + token;
  const response = await fetch((login ? accountServiceBase : telemetryServiceBase) + path, {
    method,
    headers,
    // An empty text is sent as no body, so that fetch adds no text/plain type.
    body: hasBody ? body : undefined,
    signal: signal ?? AbortSignal.timeout(login ? accountTimeoutMs : telemetryTimeoutMs),
    credentials: "omit",
    redirect: "error",
    cache: "no-store",
  });
  const text = await response.text();
  const retryAfter = response.headers.get("Retry-After");
  return retryAfter === null ? { status: response.status, body: text } : { status: response.status, body: text, retryAfter };
}
