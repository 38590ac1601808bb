// The service transport in a plain page (browser mode), driven by the browser
// tests against a local HTTPS fake of both services.
import { accountServiceBase, sendServiceRequest, telemetryServiceBase } from "../src/cloud/serviceTransport";

type Outcome =
  | { ok: true; status: number; body: string; retryAfter: string | null | undefined; hasRetryAfter: boolean }
  | { ok: false; name: string; message: string };

async function send(
  service: string,
  path: string,
  method: string,
  body?: string,
  token?: string,
  abortAfterMs?: number,
): Promise<Outcome> {
  let signal: AbortSignal | undefined;
  if (abortAfterMs !== undefined) {
    const controller = new AbortController();
    setTimeout(() => controller.abort(), abortAfterMs);
    signal = controller.signal;
  }
  try {
    const reply = await sendServiceRequest(service, path, method, body, token, signal);
    return { ok: true, status: reply.status, body: reply.body, retryAfter: reply.retryAfter, hasRetryAfter: "retryAfter" in reply };
  } catch (error) {
    return error instanceof Error
      ? { ok: false, name: error.name, message: error.message }
      : { ok: false, name: typeof error, message: String(error) };
  }
}

Object.assign(window, { __service: { send, bases: [accountServiceBase, telemetryServiceBase] } });
document.getElementById("state")!.textContent = "ready";
document.body.dataset.ready = "true";
