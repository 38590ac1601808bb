// The page's half of the automation folder: ask the host for the next
// request, let the handler answer it, store the reply, and poll again a
// little after each poll has ended.
import { invokeCommand } from "../host/bridge";
import { automationVersion, thrownMessage, type AutomationReply } from "./protocol";

/** The pause between the end of one poll and the start of the next, in milliseconds. */
export const automationPollInterval = 180;

export interface AutomationRequest {
  id: string;
  plan: unknown;
}

export type AutomationHandle = (plan: unknown) => Promise<AutomationReply>;

/** The host commands the loop calls; the real ones unless a test gives others. */
export type AutomationInvoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

function warn(error: unknown): void {
  console.warn("Vellicor automation:", error);
}

/** Starts polling when the host runs with an automation folder; returns the stop function. */
export function startAutomationPolling(handle: AutomationHandle, invoke: AutomationInvoke = invokeCommand): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const answer = async (plan: unknown): Promise<AutomationReply> => {
    try {
      return await handle(plan);
    } catch (error) {
      return { ok: false, version: automationVersion, code: "APP_ERROR", message: thrownMessage(error) };
    }
  };

  const poll = async (): Promise<void> => {
    timer = undefined;
    if (stopped) return;
    try {
      const request = await invoke<AutomationRequest | null>("automation_next");
      if (request) {
        const result = await answer(request.plan);
        await invoke("automation_finish", { requestId: request.id, result });
      }
    } catch (error) {
      warn(error);
    }
    if (!stopped) timer = setTimeout(() => void poll(), automationPollInterval);
  };

  void (async () => {
    let ready: unknown;
    try {
      ready = await invoke<boolean>("automation_ready");
    } catch (error) {
      warn(error);
      return;
    }
    if (ready === true && !stopped) void poll();
  })();

  return () => {
    stopped = true;
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
}
